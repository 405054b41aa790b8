#pragma once
// One entry of the icon override table: the key (window key, "_", control or item name)
// and the picture to put on that control.
#include <QImage>
#include <QString>

class clsIcons {
public:
    QString Name;
    QImage Image;  // a null image stands for "no picture"
};
