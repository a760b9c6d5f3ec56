#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>

class QSocketNotifier;

// Notices when a watched file is written, replaced, moved away or deleted,
// by this program or any other (inotify on the file's folder, so a file
// that a save renames over the old one is still followed). Every change
// counts up the file's generation, which the reader of a file compares to
// learn, cheaply and for certain, whether the file is still as it read it:
// an edit in place within one tick of the clock and of the same size leaves
// the file's times and size as they were, but not its generation.
class FileWatch : public QObject
{
    Q_OBJECT
public:
    FileWatch();
    ~FileWatch() override;

    // Whether the system gave a watch at all (else nothing is ever reported).
    bool isWorking() const { return m_fd >= 0; }

    // Paths are counted: each watch() needs one unwatch().
    void watch(const QByteArray& path);
    void unwatch(const QByteArray& path);
    bool isWatched(const QByteArray& path) const;

    // The changes seen so far of a watched file (0 for any other). Reads
    // what the system has to say first, so a change made before the call is
    // counted in it.
    quint64 generation(const QByteArray& path);

signals:
    // A watched file changed; sent from the event loop, once for a burst of
    // changes, never from inside generation().
    void changed(const QByteArray& path);

private:
    struct Folder
    {
        int wd = -1;
        QHash<QByteArray, int> files; // file name -> watch count
    };
    void drain();
    void announce();
    static QByteArray folderOf(const QByteArray& path);
    static QByteArray nameOf(const QByteArray& path);

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QHash<QByteArray, Folder> m_folders; // folder path -> its watch
    QHash<int, QByteArray> m_byWd;
    QHash<QByteArray, quint64> m_generations; // full path -> changes seen
    QSet<QByteArray> m_pending;               // changed, not yet announced
    bool m_announcing = false;
};
