// The environment the user's session gave Velmora, kept for the programs it starts. Velmora sets
// a few Qt variables for itself (its platform, no X shared memory); Qt reads them while the
// application object is built, after which the session's own values are put back, so that no
// application launched from the panel inherits them.
#pragma once
#include <QByteArray>

namespace velmora::SessionEnvironment {

// Sets `name` for Velmora itself and remembers what the session gave (a value, or none).
void setOwn(const char *name, const QByteArray &value);

// Puts back the session's value of every variable set with setOwn (removing those the session
// did not set) and forgets them. Called once Qt has read them.
void restore();

} // namespace velmora::SessionEnvironment
