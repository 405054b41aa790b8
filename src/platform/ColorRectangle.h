#pragma once
// A plain rectangle with a fill colour and a one-pixel border: the settings window's colour
// previews.
#include <QColor>
#include <QWidget>

namespace platform {

class ColorRectangle : public QWidget {
    Q_OBJECT
public:
    explicit ColorRectangle(QWidget* parent = nullptr);
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& c);
    QColor borderColor() const { return border_; }
    void setBorderColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor fill_ = Qt::white;
    QColor border_ = Qt::black;
};

} // namespace platform
