// The login item on Linux: $XDG_CONFIG_HOME/autostart/velmora.desktop, whose Exec starts this
// executable by absolute path. The synchronous calls touch files: the interface runs them on
// the "velmora.loginitem" queue, tests call them directly.
#pragma once
#include "platform/LoginItem.h"

namespace velmora {

class XdgLoginItem final : public LoginItem {
public:
    // `executable` defaults to the running program; `folder` to $XDG_CONFIG_HOME/autostart
    // (~/.config/autostart when unset).
    explicit XdgLoginItem(QString executable = {}, QString folder = {});

    void readEnabled(std::function<void(bool)> done) override;
    void setEnabled(bool on, std::function<void(std::optional<QString>)> done) override;

    // The entry exists, is an application, and is neither Hidden nor switched off.
    bool isEnabledNow() const;
    // Writes or removes the entry; the failure's description, none on success.
    std::optional<QString> applyNow(bool on) const;

    QString entryPath() const;
    static QString defaultFolder();

private:
    QString executable_;
    QString folder_;
};

} // namespace velmora
