#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The state and save rule of the note sheet. The texts themselves stay in the sheet's fields
// and go with the sheet; this holds the pin, the project choice and the offered projects.
class NoteForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Empty for a new note. Setting it reads the note (an unknown uuid gives a new note's state).
    Q_PROPERTY(QString uuid READ uuid WRITE setUuid NOTIFY loaded)
    Q_PROPERTY(bool isNew READ isNew NOTIFY loaded)
    Q_PROPERTY(QString initialTitle READ initialTitle NOTIFY loaded)
    Q_PROPERTY(QString initialBody READ initialBody NOTIFY loaded)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    // null for no project.
    Q_PROPERTY(QVariant projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectChanged)
    // [{ value, label, subtitle }]: none first, then the open projects (and the note's own).
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY loaded)
    Q_PROPERTY(int maxBodyLength READ maxBodyLength CONSTANT)

public:
    static constexpr int kMaxBodyLength = 10000;

    explicit NoteForm(QObject* parent = nullptr);

    QString uuid() const { return uuid_; }
    void setUuid(const QString& uuid);
    bool isNew() const { return isNew_; }
    QString initialTitle() const { return initialTitle_; }
    QString initialBody() const { return initialBody_; }
    bool pinned() const { return pinned_; }
    void setPinned(bool pinned);
    QVariant projectUuid() const;
    void setProjectUuid(const QVariant& value);
    QVariantList projectOptions() const { return projectOptions_; }
    int maxBodyLength() const { return kMaxBodyLength; }

    // Saves the note and gives "" or the translation key of why it was not saved.
    Q_INVOKABLE QString save(const QString& title, const QString& body);

signals:
    void loaded();
    void pinnedChanged();
    void projectChanged();
    void saved(const QString& uuid);

private:
    void load();

    QString uuid_;
    bool isNew_ = true;
    QString initialTitle_;
    QString initialBody_;
    bool pinned_ = false;
    std::optional<QString> projectUuid_;
    QVariantList projectOptions_;
};
