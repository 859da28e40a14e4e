#pragma once

#include "Common/Log.h"

// One process-wide instance of T, created on first use (thread-safe function-local static) and
// destroyed at exit. T derives from SingletonTemplate<T> and befriends it when its constructor is private.
template <typename T>
class SingletonTemplate {
public:
    static T& instance() {
        static T s_instance;
        return s_instance;
    }

    SingletonTemplate(const SingletonTemplate&) = delete;
    SingletonTemplate& operator=(const SingletonTemplate&) = delete;

protected:
    SingletonTemplate() = default;
    virtual ~SingletonTemplate() { LOG(INFO) << "~SingletonTemplate()"; }
};
