// A label that acts as a link: a left click on it, or Enter or Space while it has the focus,
// emits clicked().
#pragma once

#include <QLabel>

class LinkLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A label draws no focus of its own; a keyboard user needs to see where Tab went.
    void paintEvent(QPaintEvent* event) override;
};
