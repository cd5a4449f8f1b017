#pragma once

// The modeless find dialog: a find text, match case and the direction (down
// at first). It keeps what the user entered while it is closed, and raises
// find() each time the user presses Find Next. The program reads its state
// and never writes the find text itself.

#include <QDialog>
#include <QMargins>
#include <QPoint>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelmora {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* owner);

    QString findText() const;
    void setFindText(const QString& text);
    bool matchCase() const;
    void setMatchCase(bool on);
    bool down() const;
    void setDown(bool on);

    // Shows the dialog without blocking, or brings it to the front when it
    // is open. Shown again, it comes back where it was when it was closed.
    void execute();

signals:
    void find();

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fitButtonsToCaptions();

    std::optional<QPoint> closedAt_;   // the outer frame's corner when last closed
    QMargins frame_;                   // the frame's widths as last known
    QLineEdit* findWhat_;
    QCheckBox* matchCase_;
    QRadioButton* up_;
    QRadioButton* down_;
    QPushButton* findNext_;
};

} // namespace zelmora
