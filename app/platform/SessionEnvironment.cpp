// What the session gave for the variables Velmora sets for itself, and putting it back.
#include "platform/SessionEnvironment.h"

#include <QList>
#include <optional>

namespace velmora::SessionEnvironment {

namespace {
struct Saved {
    QByteArray name;
    std::optional<QByteArray> value; // none: the session did not set it
};

QList<Saved> &saved()
{
    static QList<Saved> list; // used only on the main thread, before and right after Qt starts
    return list;
}
} // namespace

void setOwn(const char *name, const QByteArray &value)
{
    const QByteArray key(name);
    bool known = false;
    for (const Saved &s : saved())
        known = known || s.name == key;
    if (!known)
        saved() << Saved{key, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt};
    qputenv(name, value);
}

void restore()
{
    for (const Saved &s : saved()) {
        if (s.value)
            qputenv(s.name.constData(), *s.value);
        else
            qunsetenv(s.name.constData());
    }
    saved().clear();
}

} // namespace velmora::SessionEnvironment
