// The workspace services keyed by an application identifier: display name, icon, bringing the
// application forward. An interface, so logic and tests never depend on how a platform keeps
// its applications (desktop entries and MPRIS here, NSWorkspace on macOS).
#pragma once
#include <QImage>
#include <QString>
#include <optional>

namespace velmora {

class Workspace {
public:
    virtual ~Workspace() = default;

    // The display name of the application with this identifier; none when it is not known.
    virtual std::optional<QString> displayName(const QString &bundle) = 0;
    // Its icon; a null image when it is not known.
    virtual QImage icon(const QString &bundle) = 0;
    // Brings a running instance forward, else opens the application; nothing when unknown.
    // Returns at once.
    virtual void activate(const QString &bundle) = 0;

    // The platform's workspace, created on first use.
    static Workspace &shared();
};

} // namespace velmora
