#pragma once

#include <string>
#include <vector>

namespace cloudsim {

// One header line of a request: the line as received, and its name and trimmed value.
struct HeaderLine {
    std::string raw;
    std::string name;
    std::string value;
};
using HeaderLines = std::vector<HeaderLine>;

// Splits the raw request head (request line, header lines, blank line) into header lines, in order.
HeaderLines parseHead(const std::string& head);

// Case-insensitive name comparison of HTTP header names.
bool sameName(const std::string& a, const std::string& b);

// What a handler answers.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

}  // namespace cloudsim
