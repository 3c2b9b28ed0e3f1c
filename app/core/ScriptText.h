// Small rules shared by every AppleScript text the bridges build: string-literal escaping and
// whole-second numbers. Pure text; never runs anything.
#pragma once
#include <QString>

namespace velmora::ScriptText {

// Makes `text` safe inside an AppleScript string literal: every backslash doubled first, then
// every double quote preceded by a backslash.
QString escaped(const QString &text);

// `seconds` truncated toward zero to a whole number, in decimal ("61" for 61.9, "0" for -0.5).
// Callers send only finite targets; anything else reads as "0".
QString wholeSeconds(double seconds);

} // namespace velmora::ScriptText
