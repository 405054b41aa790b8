#pragma once
// A canvas with a backdrop picture drawn unscaled from its top-left corner; it reports a mouse
// press with the point pressed.
#include <QImage>
#include <QWidget>

namespace platform {

class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget* parent = nullptr);
    const QImage& backdrop() const { return backdrop_; }
    // A null picture clears the canvas.
    void setBackdrop(const QImage& picture);

signals:
    void MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage backdrop_;
};

} // namespace platform
