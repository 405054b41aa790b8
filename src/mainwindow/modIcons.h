#pragma once
// The icon override table: icons put on a window's tool buttons, bevel buttons and menu items
// by key (window key, "_", the control's or item's objectName; case ignored). Nothing fills the
// table in this program, so every walk leaves the packaged icons in place.
#include "mainwindow/clsIcons.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace modIcons {

inline std::vector<std::shared_ptr<clsIcons>> aIconArray;

// The override picture for key: the last entry whose Name matches wins, even one without a
// picture; a null image when the table holds no match.
QImage getIcon(const QString& name);

// Gives the window's toolbar actions (separators included), bevel buttons (tool buttons outside
// a toolbar), top-level menus and the items directly inside them the override picture of their
// key. A lookup without a picture leaves the icon as it was.
void changeFormIcons(QWidget* window, const QString& formKey);

} // namespace modIcons
