// Escaping tool tips that Qt would take for rich text.
#include "views/ToolTipText.h"

#include <QTextDocument>

namespace velmora {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text; // shown as plain text already
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace velmora
