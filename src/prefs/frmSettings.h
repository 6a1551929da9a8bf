#pragma once

#include <QDialog>

// The settings window. Its tag is the folder picker's mode marker.
class frmSettings : public QDialog {
    Q_OBJECT

public:
    // The tag while the folder picker chooses the backup folder.
    inline static const QString kBackupPickerTag = QStringLiteral("TempAccess");

    explicit frmSettings(QWidget* parent = nullptr);

    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

private:
    QString m_tag;
};
