#pragma once
#include <QObject>
#include <QPointer>
#include <QScrollBar>
#include <cstdint>



// Gives a scroll bar, whose positions run 0 ... 32767, a 32-bit range:
// Value maps proportionally onto the bar; arrow and page clicks on the bar
// step Value by SmallChange and LargeChange. Max may lie below Min.
class CLongScroll : public QObject {
    Q_OBJECT
public:
    explicit CLongScroll(QObject *parent = nullptr);

    // Attaches a scroll bar, or detaches with null. Anything else raises
    // the object error 513 "Client object must be a scrollbar.".
    void setClient(QObject *obj);
    QScrollBar *Client() const { return client_; }

    int32_t Max() const { return max_; }
    void setMax(int32_t NewVal);
    int32_t Min() const { return min_; }
    void setMin(int32_t NewVal);
    int32_t LargeChange() const { return largeChange_; }
    void setLargeChange(int32_t NewVal) { largeChange_ = NewVal; }
    int32_t SmallChange() const { return smallChange_; }
    void setSmallChange(int32_t NewVal) { smallChange_ = NewVal; }
    int32_t Value() const { return value_; }
    void setValue(int32_t NewVal);

    static constexpr int kErrNotAScrollBar = 513;

signals:
    void Change();

private:
    void refreshClient();
    int16_t mapValue() const;
    void writeClientPosition(int16_t pos);
    void clientChanged();

    QPointer<QScrollBar> client_;
    int32_t min_ = 0, max_ = 32767;
    int32_t smallChange_ = 1, largeChange_ = 1;
    int32_t value_ = 0;
    int16_t cPos_ = 0, cMin_ = 0, cMax_ = 0, cSmall_ = 0, cLarge_ = 0;
    bool writing_ = false;
};
