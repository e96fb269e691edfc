#pragma once
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class EditorHost;

// Changes the size of the editor's picture: a width and height in pixels or
// a percentage, optionally linked by the aspect ratio, with a 4-megapixel
// limit. Modal; the logic runs without exec().
class fResize : public QDialog {
    Q_OBJECT
public:
    explicit fResize(EditorHost &main, QWidget *parent = nullptr);
    ~fResize() override;

    // The window's load (options from the settings file) and activation
    // (the present size into the fields).
    void Load();
    void Activate();
    // The buttons.
    void cmdOK_Click();
    void cmdRestore_Click();

    QLineEdit *txtW, *txtH;
    QComboBox *cbQuick;
    QCheckBox *chkAspectRatio, *chkResample;
    QPushButton *cmdRestore, *cmdOK, *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void quickClick(int index);
    void quickChange(const QString &text);
    void sizeChange(bool width);
    void setPercent(double p);

    EditorHost &main_;
    int64_t W0_ = 0, H0_ = 0;
    bool updatingW_ = false, updatingH_ = false;
};
