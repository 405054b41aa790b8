#pragma once
// Text fields whose text goes into the stored site list.
class QLineEdit;

namespace sitefields {
// Takes the list's delimiters out of the field's text as soon as they are typed or pasted.
void keepDelimitersOut(QLineEdit* field);
} // namespace sitefields
