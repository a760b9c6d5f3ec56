#pragma once

#include "FileStamp.h"
#include "IniDocument.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <memory>
#include <utility>

class FileWatch;

// Where TIniFile32 instances get their lines from and save them to. Outside a
// batch every instance sees the file as it is on disk when it is made, and
// every change is saved at once. While a batch is open on a path, all
// instances on that path share one set of lines and the save is done once
// when the batch closes; the file is then the same, byte for byte, as after
// saving key by key.
//
// Reading a file means parsing it only when it changed: the store keeps the
// parsed lines of the files it read or wrote last, with the file's stamp
// (device, inode, size, times to the nanosecond) and, where a FileWatch
// follows the file (the store follows every file it keeps), its
// generation; a file whose stamp and generation are as they were is not read
// again. Without a working watch, a file changed within the last moments is
// read again each time, until its times lie in the past.
class IniStore
{
public:
    struct Handle
    {
        std::shared_ptr<IniDocument> doc;
        QByteArray key; // the normalized path, while a batch is open on it
    };

    Handle open(const QByteArray& path);
    // The lines of the file as it is now, shared with the store: read only
    // when the file changed since it was last read or written here. Never
    // change them; copy first.
    std::shared_ptr<IniDocument> current(const QByteArray& path);
    // With a watch, an edit in place that leaves size and times as they were
    // is seen too; the store only reads it.
    void setWatch(FileWatch* watch);
    FileWatch* watch() const { return m_watch; }
    // How many times a file was read and parsed through this store.
    int reads() const { return m_reads; }
    // The file's stamp right after this store last wrote it (an empty stamp
    // when it never did): a stamp that differs now means another program
    // changed the file since.
    FileStamp lastWritten(const QByteArray& path) const;
    // A file another program deleted or moved away is not made again by a
    // save behind the user's back: while it is missing, saving it throws.
    // Cleared when the file is there again, by restore(), or by allowing it.
    void refuseToCreate(const QByteArray& path);
    void allowToCreate(const QByteArray& path);
    bool refusesToCreate(const QByteArray& path) const;
    // Whether the lines last read of a file while it existed are still
    // kept, and writing them back as the file (an answer to "the file is
    // gone").
    bool keeps(const QByteArray& path) const;
    void restore(const QByteArray& path);
    // Called by a change that, outside a batch, saves the file.
    void changed(const QByteArray& path, const std::shared_ptr<IniDocument>& doc, const QByteArray& batchKey);

    // The lines a batch shares (null outside one), and the same to change:
    // the batch takes a copy of the kept lines of its own when it first
    // changes them.
    const IniDocument* batchLines(const QByteArray& batchKey) const;
    std::shared_ptr<IniDocument> batchWritable(const QByteArray& batchKey);

    void beginBatch(const QByteArray& path);
    // Saves when a change is pending. Throws FileError; the batch is closed
    // either way.
    void endBatch(const QByteArray& path);

    // Reads and splits a whole file; throws "Cannot open file %s".
    static IniDocument load(const QByteArray& path);
    // The bytes load() splits: none for a missing file.
    static QByteArray readBytes(const QByteArray& path);
    // Atomic save: a temporary file in the same folder, flushed to disk and
    // renamed over the old one. Writes nothing when the bytes on disk are
    // already these. Throws "Cannot create file %s"; the old file stays whole.
    void save(const QByteArray& path, IniDocument& doc);
    // How many times a file was written through this store.
    int writes() const { return m_writes; }
    // The files saved since the last call that had other names (hard links):
    // the save gave them a file of their own.
    QList<QByteArray> takeSplitLinks() { return std::exchange(m_splitLinks, {}); }
    // A file whose text a NUL byte cut short keeps its whole contents in a
    // copy beside it ("<name>.damaged") before the first save that drops
    // them: the files and their copies saved so since the last call.
    QList<QPair<QByteArray, QByteArray>> takeDamagedCopies() { return std::exchange(m_damagedCopies, {}); }
    static QByteArray damagedCopyName(const QByteArray& path);
    // The new file keeps the old one's permission bits, owner and group (as
    // far as the process may set them), or takes those of `like` (a copy
    // keeps its source's). Returns whether the old file had other names,
    // which keep the old contents.
    static bool writeAtomically(const QByteArray& path, const QByteArray& bytes, const QByteArray& like = {});

    static QByteArray normalized(const QByteArray& path);

private:
    struct Batch
    {
        std::shared_ptr<IniDocument> doc;
        FileStamp stamp; // the file when doc was taken
        quint64 generation = 0;
        int depth = 0;
        bool pending = false;
        bool own = false; // doc is the batch's copy, no longer the kept lines
    };
    struct Kept
    {
        FileStamp stamp;
        quint64 generation = 0;
        std::shared_ptr<IniDocument> doc;
        quint64 used = 0;
        // Whether the stamp alone vouches for the lines: the file's times
        // lie further back than the clock's tick when it was taken, so a
        // later change must move them (else it could fall into the same tick
        // with the same size, and only a watch would see it).
        bool settled = false;
        bool watched = false; // the store asked the watch to follow the file
    };
    void forget(const QByteArray& key);
    static constexpr int kKept = 8;
    quint64 generationOf(const QByteArray& key);
    void keep(const QByteArray& key, const FileStamp& stamp, quint64 generation, std::shared_ptr<IniDocument> doc);
    void saveKept(const QByteArray& path, const std::shared_ptr<IniDocument>& doc);
    bool stillAsKept(const QByteArray& key, const Kept& kept, const FileStamp& stamp, quint64 generation);
    QHash<QByteArray, Batch> m_batches;
    QHash<QByteArray, Kept> m_kept;
    QHash<QByteArray, FileStamp> m_written;
    QSet<QByteArray> m_gone;
    // The lines last read of a file while it existed (shared with the kept
    // ones), for writing back a file another program deleted.
    QHash<QByteArray, std::shared_ptr<IniDocument>> m_lastOnDisk;
    FileWatch* m_watch = nullptr;
    quint64 m_clock = 0;
    int m_reads = 0;
    int m_writes = 0;
    QList<QByteArray> m_splitLinks;
    QList<QPair<QByteArray, QByteArray>> m_damagedCopies;
};
