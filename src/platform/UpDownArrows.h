#pragma once
// A pair of small up and down arrows with no value of their own: the window steps the text
// field beside them. They take no keyboard focus, so typing stays in that field.
#include <QWidget>

class QToolButton;

namespace platform {

class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void Up();
    void Down();

private:
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace platform
