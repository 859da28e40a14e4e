#pragma once

#include <json/json.h>

#include <QString>

#include "Common/SingletonTemplate.h"

// The user's interface settings, kept in "<data>/setup/settingData.json": language, snapshot and
// recording folders and the automatic pause of long live viewing. GUI thread only.
class ConfigMgr : public SingletonTemplate<ConfigMgr> {
    friend class SingletonTemplate<ConfigMgr>;

public:
    void Init();

    QString GetCurLanguage() const;
    bool SetLanguage(const QString& code, bool system);
    bool GetVideoAutoPause() const { return m_videoAutoPause; }
    bool SetVideoAutoPause(bool pause);
    QString GetPhotoPath() const { return m_photoPath; }
    QString GetVideoPath() const { return m_videoPath; }
    bool SetPhotoPath(const QString& folder);
    bool SetVideoPath(const QString& folder);

    int LoadSettings(Json::Value& target) const;
    bool SaveSettings(Json::Value settings) const;

    // Full paths of a new snapshot (".jpg" in the photo folder) and recording (".mp4" in the video
    // folder) of a device; the folder is created when missing.
    QString MakeSnapshotFileName(const QString& iotId) const;
    QString MakeRecordFileName(const QString& iotId) const;

    QString SettingsFilePath() const;
    const Json::Value& Settings() const { return m_settings; }

private:
    ConfigMgr() = default;
    QString MakeFileName(const QString& folder, const QString& iotId, const QString& extension) const;

    QString m_photoPath;
    QString m_videoPath;
    QString m_setupPath;
    bool m_videoAutoPause = false;
    Json::Value m_settings;
};
