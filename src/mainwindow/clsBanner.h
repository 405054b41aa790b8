#pragma once
// One banner of the banner list: where its picture comes from, where a click leads,
// its declared size and the edge of the page area it sits at.
#include <QString>

class clsBanner {
public:
    QString ImageURL;
    QString LinkURL;
    int Height = 0;
    int Width = 0;
    QString vAlign;  // "top" or "bottom"
    QString hAlign;  // "left" or "right"
};
