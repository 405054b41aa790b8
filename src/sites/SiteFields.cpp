/*
 * Removes the site list's delimiters from a field each time its text changes, keeping the cursor
 * in place.
 */
#include "sites/SiteFields.h"

#include "kidmode/SiteList.h"

#include <QLineEdit>

#include <algorithm>

namespace sitefields {

void keepDelimitersOut(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        const QString clean = siteList::withoutDelimiters(text);
        if (clean == text)
            return;
        const int removed = int(text.size() - clean.size());
        const int cursor = std::clamp(field->cursorPosition() - removed, 0, int(clean.size()));
        // Setting the text fires textChanged again, but the clean text then matches itself, so the
        // handler stops there.
        field->setText(clean);
        field->setCursorPosition(cursor);
    });
}

} // namespace sitefields
