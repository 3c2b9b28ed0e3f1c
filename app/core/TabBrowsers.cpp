// The browser rows. Linux players that the identifier aliases do not rename (a desktop id such as
// "chromium-browser", a Flatpak id) are rows of their own, so their tracks count as browser tracks.
#include "core/TabBrowsers.h"

namespace velmora {

namespace {
constexpr BrowserApp kBrowsers[] = {
    {"com.google.Chrome", "Google Chrome", false},
    {"com.google.Chrome.beta", "Google Chrome Beta", false},
    {"com.brave.Browser", "Brave Browser", false},
    {"com.microsoft.edgemac", "Microsoft Edge", false},
    {"company.thebrowser.Browser", "Arc", false},
    {"com.vivaldi.Vivaldi", "Vivaldi", false},
    {"com.apple.Safari", "Safari", true},
    // Linux: the aliased identifiers of Chromium and Firefox, then the desktop and Flatpak ids.
    {"org.chromium.Chromium", "Chromium", false},
    {"org.mozilla.firefox", "Firefox", false},
    {"chromium", "Chromium", false},
    {"chromium-browser", "Chromium", false},
    {"firefox", "Firefox", false},
    {"firefox-esr", "Firefox", false},
    {"google-chrome", "Google Chrome", false},
    {"google-chrome-beta", "Google Chrome Beta", false},
    {"brave-browser", "Brave Browser", false},
    {"microsoft-edge", "Microsoft Edge", false},
    {"com.microsoft.Edge", "Microsoft Edge", false},
    {"vivaldi-stable", "Vivaldi", false},
};
} // namespace

std::span<const BrowserApp> tabBrowsers()
{
    return kBrowsers;
}

const BrowserApp *tabBrowser(const QString &bundle)
{
    for (const BrowserApp &b : kBrowsers)
        if (bundle == QLatin1String(b.bundle))
            return &b;
    return nullptr;
}

} // namespace velmora
