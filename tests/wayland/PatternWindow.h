#pragma once

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

// A frameless window on a screen showing a picture one pixel per device pixel, whatever the
// output's scale: a known pattern in place of the desktop's contents.
class PatternWindow : public QWidget {
public:
    PatternWindow(QScreen* screen, QImage pattern) : m_pattern(std::move(pattern)) {
        setWindowFlag(Qt::FramelessWindowHint);
        setScreen(screen);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
        painter.drawImage(0, 0, m_pattern);
    }

private:
    QImage m_pattern;
};
