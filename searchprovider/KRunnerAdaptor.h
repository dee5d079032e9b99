#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include "SearchProvider.h"

namespace tolm {

// One match as KRunner's D-Bus runners return it: (sssida{sv}).
struct RemoteMatch {
    QString id;
    QString text;
    QString iconName;
    int categoryRelevance = 0;
    double relevance = 0;
    QVariantMap properties;
};

// One extra action offered beside every match: (sss).
struct RemoteAction {
    QString id;
    QString text;
    QString iconName;
};

using RemoteMatches = QList<RemoteMatch>;
using RemoteActions = QList<RemoteAction>;

QDBusArgument& operator<<(QDBusArgument& argument, const RemoteMatch& match);
const QDBusArgument& operator>>(const QDBusArgument& argument, RemoteMatch& match);
QDBusArgument& operator<<(QDBusArgument& argument, const RemoteAction& action);
const QDBusArgument& operator>>(const QDBusArgument& argument, RemoteAction& action);

// org.kde.krunner1 on the provider's object: the results of KDE's KRunner.
class KRunnerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")

public:
    static constexpr const char* ExploreAction = "explore";

    // Becomes a child of provider, whose object it serves.
    explicit KRunnerAdaptor(SearchProvider* provider);

    // The bus types of the interface; once per process, before the object is registered.
    static void registerTypes();

public Q_SLOTS:
    tolm::RemoteActions Actions();
    tolm::RemoteMatches Match(const QString& query);
    void Run(const QString& matchId, const QString& actionId);
    // KRunner has closed: the texts of its matches are forgotten.
    void Teardown();

private:
    static RemoteMatches remoteMatches(const std::vector<SearchProvider::Result>& results);

    SearchProvider* m_provider;
};

} // namespace tolm

Q_DECLARE_METATYPE(tolm::RemoteMatch)
Q_DECLARE_METATYPE(tolm::RemoteAction)
