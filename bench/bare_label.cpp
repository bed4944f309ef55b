// The floor for a Qt Widgets program's start-up: one window that shows one label, of the
// game's size and filled with the aqua that the benchmark's probe pixel waits for.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("ziruded"));
    label.setWindowTitle(QStringLiteral("bare"));
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 255));
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.resize(1019, 527);
    label.show();
    return QApplication::exec();
}
