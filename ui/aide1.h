#pragma once
// The help window: borderless, shown at start-up under the main window, hidden by its button.

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace ziruded {

class Tpourlaide : public QWidget {
    Q_OBJECT
public:
    explicit Tpourlaide(QWidget* parent = nullptr);

    // The window that takes the activation back when this one hides while active.
    void setHandBackTo(QWidget* window) { handBackTo_ = window; }

    // Shows the window, centred on the primary screen the first time, and activates it. On
    // Wayland maps it anew, the one way there to bring it to the front and activate it.
    void showCentred();

    // Controls, in creation order.
    QPushButton* Button1;
    QPlainTextEdit* Memo1;

    void Button1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void hideAndHandBack();

    QPointer<QWidget> handBackTo_;
    bool placed_ = false;
};

}  // namespace ziruded
