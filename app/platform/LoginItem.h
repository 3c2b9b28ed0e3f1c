// Velmora's own login item: whether it starts when the user logs in, and switching that. An
// interface, so the settings window and its tests never depend on how a platform keeps it (an
// XDG autostart entry here, the service-management login item on macOS).
#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Reads whether the login item is registered and enabled. Returns at once; `done` runs
    // later on the main thread.
    virtual void readEnabled(std::function<void(bool enabled)> done) = 0;
    // Registers (on) or removes (off) the login item. Returns at once; `done` runs later on the
    // main thread with the failure's description, none on success.
    virtual void setEnabled(bool on, std::function<void(std::optional<QString> error)> done) = 0;

    // This platform's login item for the running executable.
    static std::unique_ptr<LoginItem> create();
};

} // namespace velmora
