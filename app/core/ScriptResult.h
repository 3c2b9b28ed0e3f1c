// What running a script gave: its text, or its error number and details; and the error number
// read from the end of osascript's error text. Pure values; running scripts is the macOS runner's.
#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmora {

struct OSAError {
    int code = 0;                      // AppleScript error number; 0 when unknown
    std::optional<QVariantMap> info;   // error details; logged, never read by callers
    // The printed form of the details, e.g. ["error": "text"]; empty when there are none.
    QString describe() const;
};

struct OSAResult {
    bool ok = false;
    QString text;   // the script's result on success
    OSAError error; // on failure

    static OSAResult success(QString text) { return {true, std::move(text), {}}; }
    static OSAResult failure(int code, std::optional<QVariantMap> info) { return {false, {}, {code, std::move(info)}}; }
};

namespace OSA {

// Reads the trailing "(number)" of an osascript error text; 0 when there is none.
int errorNumberFromText(const QString &errorText);

} // namespace OSA
} // namespace velmora
