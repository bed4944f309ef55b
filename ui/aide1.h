#pragma once
// The help window: borderless, shown at start-up under the main window, hidden by its button;
// a secondary window of the main one, with no taskbar entry of its own.

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace ziruded {

class Tpourlaide : public QWidget {
    Q_OBJECT
public:
    explicit Tpourlaide(QWidget* parent = nullptr);

    // The main window. It takes the activation back when this one hides while active. This one
    // follows it to its workspace.
    void setOwner(QWidget* window);

    // The owner was minimised or restored, as it tells: while it is minimised this one, if
    // shown, is out of sight; when it is restored this one comes back where it was, above or
    // below it as before, and leaves it the activation.
    void followOwner();

    // Shows the window, centred on the primary screen the first time, and activates it. On
    // Wayland maps it anew, the one way there to bring it to the front and activate it.
    void showCentred();

    // Shows the window as showCentred() does, but under the owner, shown already, leaving it the
    // activation. On Wayland shows it at once.
    void showUnderOwner();

    // Controls, in creation order.
    QPushButton* Button1;
    QPlainTextEdit* Memo1;

    void Button1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hideAndHandBack();
    // The window manager moved the owner to another workspace.
    void followOwnerToWorkspace();
    // Puts it back above or below the owner, as it was.
    void restack(bool aboveOwner);
    // Centred on the primary screen, the first time.
    void placeOnce();

    // Where it goes back, above or below the owner.
    enum class Back { None, BelowOwner, AboveOwner };

    QPointer<QWidget> owner_;
    bool aboveOwner_ = false;      // in the stacking order the window manager last told with both
    Back back_ = Back::None;       // while the owner is minimised; none when it was not shown
    Back restackTo_ = Back::None;  // once shown again, until it is mapped
    bool placed_ = false;
};

}  // namespace ziruded
