#pragma once
// A plain canvas that shows a picture as its backdrop, drawn from its top-left corner.
#include <QImage>
#include <QWidget>

class PictureCanvas : public QWidget {
public:
    explicit PictureCanvas(QWidget* parent = nullptr) : QWidget(parent) {}

    void setBackdrop(const QImage& pic)
    {
        m_backdrop = pic;
        update();
    }
    const QImage& backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage m_backdrop;
};
