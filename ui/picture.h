#pragma once

#include <QPixmap>
#include <QWidget>

namespace ziruded {

// Reads an image of a format that Qt reads itself (BMP, PNG) without loading any image
// plugin: told the format only, Qt still loads every plugin to ask it about the format.
QPixmap readBuiltInImage(const QString& file, const char* format);

// The moving picture: drawn unscaled at its top-left corner, the rest of its rectangle
// white like the play area it moves on. Emits clicked() for a left press and a release inside it.
class Picture : public QWidget {
    Q_OBJECT
public:
    // `file` is a resource path; a file of the same name with "@2x" before the suffix serves
    // screens of two or more device pixels per pixel.
    Picture(QWidget* parent, const QRect& geometry, const QString& file);

    // Qt pairs double clicks across a whole window; the game counts a double click only
    // when its first press was on the play area itself. Set before each press arrives.
    void setPairedWithPlayArea(bool paired) { pairedWithPlayArea_ = paired; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void loadFor(qreal ratio);

    QString file_;
    QPixmap pixmap_;
    bool pressed_ = false;
    bool pairedWithPlayArea_ = false;
};

}  // namespace ziruded
