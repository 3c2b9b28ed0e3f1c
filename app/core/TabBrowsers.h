// The browsers whose playing tabs get a site name and icon: by application identifier, the name
// a tab look-up addresses and whether it speaks Safari's scripting dialect. Pure table.
#pragma once
#include <QString>
#include <span>

namespace velmora {

struct BrowserApp {
    const char *bundle;  // the application identifier a track carries
    const char *appName; // the name in `tell application`
    bool safariDialect;
};

// Every row, the macOS browsers first, then the Linux ones.
std::span<const BrowserApp> tabBrowsers();

// The row of this identifier; nullptr when it is no browser of the table.
const BrowserApp *tabBrowser(const QString &bundle);

} // namespace velmora
