#pragma once
// The help window: borderless, shown at start-up under the main window, hidden by its button;
// a secondary window of the main one, with no taskbar entry of its own.

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace ziruded {

class OwnedWindow;

class Tpourlaide : public QWidget {
    Q_OBJECT
public:
    explicit Tpourlaide(QWidget* parent = nullptr);

    // The main window. It takes the activation back when this one hides while active. This one
    // follows it (see OwnedWindow).
    void setOwner(QWidget* window);

    // The owner was minimised or restored, as it tells: this one goes out of sight with it and
    // comes back with it, where the window system lets the game know.
    void followOwner();

    // Shows the window in front and active, centred on the screen the first time where the game
    // places its windows.
    void showCentred();

    // Shows the window as showCentred() does, but under the owner, shown already, leaving it the
    // activation.
    void showUnderOwner();

    // How the window policy keeps this window.
    OwnedWindow& owned() { return *owned_; }

    // Controls, in creation order.
    QPushButton* Button1;
    QPlainTextEdit* Memo1;

    void Button1Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    OwnedWindow* owned_;
};

}  // namespace ziruded
