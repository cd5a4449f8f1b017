#pragma once

// TOzzLabel: a label that paints its caption itself, with an optional drop
// shadow in a colour of its own, an optional border, an inner "selected"
// frame that only one TOzzLabel among the children of one parent carries at a
// time, and optional vertical centring. It also keeps a set of data-binding
// properties (field name, record source, lookup settings...) that it only
// stores: nothing reads them.
//
// Every property is a Qt property under its design name, so stored window
// designs and translations can reach it by name. Setting a painting property
// repaints only when the value really changes; the stored-only ones never
// repaint.

#include "Colors.h"

#include <QLabel>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

class QPainter;

namespace zelmora {

// An event handler that is told who raised it.
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TOzzLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(bool Border READ Border WRITE SetBorder)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(zelmora::TNotifyEvent OnMouseLeave READ OnMouseLeave WRITE SetOnMouseLeave)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(QString CaptionA READ CaptionA WRITE SetCaptionA)
    Q_PROPERTY(QString CaptionL READ CaptionL WRITE SetCaptionL)
    Q_PROPERTY(bool FieldReadOnly READ FieldReadOnly WRITE SetFieldReadOnly)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool KeepLastValue READ KeepLastValue WRITE SetKeepLastValue)
    Q_PROPERTY(QString RecordSource READ RecordSource WRITE SetRecordSource)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int FieldType READ FieldType WRITE SetFieldType)
    Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(QString LookupControl READ LookupControl WRITE SetLookupControl)
    Q_PROPERTY(QString LookupSourceName READ LookupSourceName WRITE SetLookupSourceName)
    Q_PROPERTY(bool NumberOnly READ NumberOnly WRITE SetNumberOnly)
    Q_PROPERTY(int MaxNumber READ MaxNumber WRITE SetMaxNumber)
    Q_PROPERTY(bool VericalCenter READ VericalCenter WRITE SetVericalCenter)
    Q_PROPERTY(bool Selected READ Selected WRITE SetSelected)
    // Of the base label in the design; QLabel has no such properties.
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    // TabOrder starts as the number of components the parent's window holds,
    // this label included (0 without a parent).
    explicit TOzzLabel(QWidget* parent = nullptr);

    // Painting properties: a new value repaints, an equal one does nothing.
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    bool Border() const { return FBorder; }
    void SetBorder(bool Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    bool VericalCenter() const { return FVericalCenter; }
    void SetVericalCenter(bool Value);

    // Selecting a label clears Selected of the other TOzzLabels of its parent.
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);

    // Raised when the mouse leaves the label (through DoMouseLeave).
    const TNotifyEvent& OnMouseLeave() const { return FOnMouseLeave; }
    void SetOnMouseLeave(TNotifyEvent Value) { FOnMouseLeave = std::move(Value); }

    // Stored only.
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value) { FFieldName = Value; }
    QString RecordSource() const { return FRecordSource; }
    void SetRecordSource(const QString& Value) { FRecordSource = Value; }
    bool FieldReadOnly() const { return FFieldReadOnly; }
    void SetFieldReadOnly(bool Value) { FFieldReadOnly = Value; }
    bool KeepLastValue() const { return FKeepLastValue; }
    void SetKeepLastValue(bool Value) { FKeepLastValue = Value; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    QString CaptionA() const { return FCaptionA; }
    void SetCaptionA(const QString& Value) { FCaptionA = Value; }
    QString CaptionL() const { return FCaptionL; }
    void SetCaptionL(const QString& Value) { FCaptionL = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    int Size() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    int FieldType() const { return FFieldType; }
    void SetFieldType(int Value) { FFieldType = Value; }
    QString LookupControl() const { return FLookupControl; }
    void SetLookupControl(const QString& Value) { FLookupControl = Value; }
    QString DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString& Value) { FDefaultValue = Value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    QString LookupSourceName() const { return FLookupSourceName; }
    void SetLookupSourceName(const QString& Value) { FLookupSourceName = Value; }
    QString Description() const { return FDescription; }
    void SetDescription(const QString& Value) { FDescription = Value; }
    bool NumberOnly() const { return FNumberOnly; }
    void SetNumberOnly(bool Value) { FNumberOnly = Value; }
    int MaxNumber() const { return FMaxNumber; }
    void SetMaxNumber(int Value) { FMaxNumber = Value; }

    // "&" marks the next letter as underlined unless this is off.
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    // Unless transparent, the label fills its rectangle with its colour.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

protected:
    virtual void DoMouseLeave();
    virtual void Paint(QPainter& Canvas);
    // Schedules a repaint.
    void Invalidate();

    void paintEvent(QPaintEvent* event) override;
    // A word-wrapped caption's height as this label breaks and draws it
    // (inside its border, with its shadow), for layouts that give it a width.
    int heightForWidth(int width) const override;
    void leaveEvent(QEvent* event) override;

private:
    // The format flags of the caption, from WordWrap, ShowAccelChar, the
    // alignment and the reading direction.
    unsigned TextFlags() const;

    // In the order the design declares them.
    TColor FShadowColor = clNone;
    TColor FBorderColor = clGray;
    bool FBorder = false;
    QString FFieldName;
    QString FRecordSource;
    TNotifyEvent FOnMouseLeave;
    bool FFieldReadOnly = false;
    bool FKeepLastValue = false;
    bool FTabStop = false;
    int FTabOrder = 0;
    QString FCaptionA;
    QString FCaptionL;
    bool FReadOnly = false;
    int FSize = 0;
    int FFieldType = 0;
    QString FLookupControl;
    QString FDefaultValue;
    QString FTitle;
    QString FLookupSourceName;
    QString FDescription;
    bool FNumberOnly = false;
    int FMaxNumber = 0;
    int FBorderWidth = 1;
    bool FVericalCenter = false;
    bool FSelected = false;

    bool FShowAccelChar = true;
    bool FTransparent = false;
};

} // namespace zelmora
