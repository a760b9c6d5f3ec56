#include "IniStore.h"

#include "CommandError.h"
#include "FileError.h"
#include "FileWatch.h"
#include "PathNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

QByteArray IniStore::normalized(const QByteArray& path)
{
    QString p = PathNames::toQt(path);
    if (QDir::isRelativePath(p))
        p = QDir::current().absoluteFilePath(p);
    return PathNames::fromQt(QDir::cleanPath(p));
}

IniDocument IniStore::load(const QByteArray& path)
{
    return IniDocument::fromBytes(readBytes(path));
}

QByteArray IniStore::readBytes(const QByteArray& path)
{
    QFile file(PathNames::toQt(path));
    if (!file.exists())
        return {};
    // Only a regular file is read: a pipe would never end, a device never stop.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file %1").arg(file.fileName()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        throw FileError(QStringLiteral("Cannot open file %1").arg(file.fileName()));
    return bytes;
}

namespace {

// Why a file could not be written, as the user can act on it.
QString reason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("no space left on the device");
    case EDQUOT:
        return QStringLiteral("the disk quota is used up");
    case EROFS:
        return QStringLiteral("the file system is read-only");
    case EFBIG:
        return QStringLiteral("the file would be larger than the system allows");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder does not exist");
    case EIO:
        return QStringLiteral("the device reported an input/output error");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

[[noreturn]] void cannotCreate(const QString& name, const QString& why)
{
    throw FileError(why.isEmpty() ? QStringLiteral("Cannot create file %1").arg(name)
                                  : QStringLiteral("Cannot create file %1: %2").arg(name, why));
}

} // namespace

bool IniStore::writeAtomically(const QByteArray& path, const QByteArray& bytes, const QByteArray& like)
{
    const QString name = PathNames::toQt(path);
    QFileInfo existing(name);
    // A read-only file is not replaced behind the user's back.
    if (existing.exists() && !existing.isFile())
        cannotCreate(name, QStringLiteral("it is not a file"));
    if (existing.exists() && !existing.isWritable())
        cannotCreate(name, QStringLiteral("the file is read-only"));
    struct stat old = {};
    const QByteArray model = like.isEmpty() ? path : like;
    const bool hasModel = ::stat(model.constData(), &old) == 0;
    const bool linked = like.isEmpty() && hasModel && old.st_nlink > 1;
    QSaveFile file(name);
    file.setDirectWriteFallback(false);
    // The error of the call that failed says why; Qt keeps only its text.
    auto failed = [&] { cannotCreate(name, errno != 0 ? reason(errno) : file.errorString()); };
    errno = 0;
    // Unbuffered: a write that fails (a full disk) must fail here. Kept in
    // QFileDevice's buffer it would fail only in commit's flush, which then
    // still renames the cut temporary file over the whole old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        failed();
    if (hasModel) {
        // A private file stays private: the new one gets its bits before any
        // byte is written, and its owner and group where this process may.
        ::fchmod(file.handle(), old.st_mode & 07777);
        [[maybe_unused]] const int owned = ::fchown(file.handle(), old.st_uid, old.st_gid);
    }
    errno = 0;
    if (file.write(bytes) != bytes.size())
        failed();
    errno = 0;
    if (!file.commit())
        failed();
    return linked;
}

QByteArray IniStore::damagedCopyName(const QByteArray& path)
{
    QByteArray name = path + ".damaged";
    for (int n = 2; QFileInfo::exists(PathNames::toQt(name)); ++n)
        name = path + ".damaged" + QByteArray::number(n);
    return name;
}

quint64 IniStore::generationOf(const QByteArray& key)
{
    return m_watch ? m_watch->generation(key) : 0;
}

FileStamp IniStore::lastWritten(const QByteArray& path) const
{
    return m_written.value(normalized(path));
}

namespace {

// Longer than any tick of the file system's clock (a jiffy, up to 10 ms).
constexpr qint64 kTickNs = 50'000'000;

qint64 nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

void IniStore::forget(const QByteArray& key)
{
    auto it = m_kept.find(key);
    if (it == m_kept.end())
        return;
    if (it->watched && m_watch)
        m_watch->unwatch(key);
    m_kept.erase(it);
}

void IniStore::keep(const QByteArray& key, const FileStamp& stamp, quint64 generation, std::shared_ptr<IniDocument> doc)
{
    bool watched = false;
    if (auto it = m_kept.find(key); it != m_kept.end()) {
        watched = it->watched;
    } else {
        if (m_kept.size() >= kKept) {
            // The file used longest ago makes room.
            auto oldest = m_kept.begin();
            for (auto k = m_kept.begin(); k != m_kept.end(); ++k)
                if (k->used < oldest->used)
                    oldest = k;
            m_lastOnDisk.remove(oldest.key());
            forget(oldest.key());
        }
        if (m_watch && m_watch->isWorking()) {
            m_watch->watch(key);
            watched = true;
            // Whatever happened before the watch began is in the stamp.
            generation = m_watch->generation(key);
        }
    }
    const qint64 now = nowNs();
    const bool settled = stamp.modified + kTickNs < now && stamp.changed + kTickNs < now;
    if (stamp.exists)
        m_lastOnDisk.insert(key, doc);
    m_kept[key] = Kept{stamp, generation, std::move(doc), ++m_clock, settled, watched};
}

void IniStore::setWatch(FileWatch* watch)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->watched && m_watch)
            m_watch->unwatch(it.key());
        it->watched = false;
        it->settled = false; // read again once: the new watch has not seen it
    }
    m_watch = watch;
}

bool IniStore::stillAsKept(const QByteArray& key, const Kept& kept, const FileStamp& stamp, quint64 generation)
{
    if (kept.stamp != stamp || kept.generation != generation)
        return false;
    if (kept.watched)
        return true;
    return kept.settled;
}

std::shared_ptr<IniDocument> IniStore::current(const QByteArray& path)
{
    const QByteArray key = normalized(path);
    // Both taken before reading: a change made while the file is read shows
    // in the next comparison.
    const quint64 generation = generationOf(key);
    const FileStamp stamp = FileStamp::of(path);
    auto it = m_kept.find(key);
    if (it != m_kept.end() && stillAsKept(key, *it, stamp, generation)) {
        it->used = ++m_clock;
        return it->doc;
    }
    auto doc = std::make_shared<IniDocument>(load(path));
    ++m_reads;
    keep(key, stamp, generation, doc);
    return doc;
}

void IniStore::saveKept(const QByteArray& path, const std::shared_ptr<IniDocument>& doc)
{
    save(path, *doc);
    // The lines are what the file holds now. The generation is read after
    // the save, so the save's own change is not taken for another's.
    const QByteArray key = normalized(path);
    keep(key, FileStamp::of(path), generationOf(key), doc);
}

void IniStore::refuseToCreate(const QByteArray& path)
{
    m_gone.insert(normalized(path));
}

void IniStore::allowToCreate(const QByteArray& path)
{
    m_gone.remove(normalized(path));
}

bool IniStore::refusesToCreate(const QByteArray& path) const
{
    return m_gone.contains(normalized(path));
}

bool IniStore::keeps(const QByteArray& path) const
{
    const auto it = m_lastOnDisk.constFind(normalized(path));
    return it != m_lastOnDisk.constEnd() && !(*it)->isEmpty();
}

void IniStore::restore(const QByteArray& path)
{
    const auto it = m_lastOnDisk.constFind(normalized(path));
    if (it == m_lastOnDisk.constEnd())
        return;
    allowToCreate(path);
    auto doc = std::make_shared<IniDocument>(**it);
    doc->markChanged();
    saveKept(path, doc);
}

void IniStore::save(const QByteArray& path, IniDocument& doc)
{
    const QByteArray key = normalized(path);
    const bool exists = QFileInfo::exists(PathNames::toQt(path));
    if (!m_gone.isEmpty() && m_gone.contains(key)) {
        if (!exists)
            throw FileError(QStringLiteral("%1 was deleted or moved away by another program; Lynkor did not make it "
                                           "again. Open a bookmark file (File, Open), or let Lynkor write it back.")
                                .arg(PathNames::toQt(path)));
        m_gone.remove(key);
    }
    if (doc.matchesLoadedBytes() && exists)
        return;
    // A save that fails leaves the lines in memory other than the file:
    // they are not kept, and the next reader reads the file.
    forget(key);
    if (doc.cutAtNul() && QFileInfo::exists(PathNames::toQt(path))) {
        // What follows the NUL is never lost: the file as it is goes aside
        // first, or nothing is saved.
        const QByteArray copy = damagedCopyName(path);
        if (!QFile::copy(PathNames::toQt(path), PathNames::toQt(copy)))
            throw FileError(QStringLiteral("Cannot create file %1").arg(PathNames::toQt(copy)));
        m_damagedCopies.push_back({path, copy});
    }
    if (writeAtomically(path, doc.toBytes()))
        m_splitLinks << path;
    doc.markSaved();
    ++m_writes;
    m_written.insert(key, FileStamp::of(path));
}

IniStore::Handle IniStore::open(const QByteArray& path)
{
    if (!m_batches.isEmpty()) {
        const QByteArray key = normalized(path);
        auto it = m_batches.find(key);
        if (it != m_batches.end()) {
            if (!it->doc) {
                it->generation = generationOf(key);
                it->stamp = FileStamp::of(path);
                it->doc = current(path);
                it->own = false;
            }
            return {it->doc, key};
        }
    }
    return {current(path), {}};
}

void IniStore::changed(const QByteArray& path, const std::shared_ptr<IniDocument>& doc, const QByteArray& batchKey)
{
    if (!batchKey.isEmpty()) {
        auto it = m_batches.find(batchKey);
        if (it != m_batches.end()) {
            it->pending = true;
            return;
        }
    }
    saveKept(path, doc);
}

const IniDocument* IniStore::batchLines(const QByteArray& batchKey) const
{
    const auto it = m_batches.constFind(batchKey);
    return it == m_batches.constEnd() ? nullptr : it->doc.get();
}

std::shared_ptr<IniDocument> IniStore::batchWritable(const QByteArray& batchKey)
{
    const auto it = m_batches.find(batchKey);
    if (it == m_batches.end() || !it->doc)
        return {};
    if (!it->own) {
        // The kept lines stay what the file holds until the batch saves.
        it->doc = std::make_shared<IniDocument>(*it->doc);
        it->own = true;
    }
    return it->doc;
}

void IniStore::beginBatch(const QByteArray& path)
{
    ++m_batches[normalized(path)].depth;
}

void IniStore::endBatch(const QByteArray& path)
{
    const QByteArray key = normalized(path);
    auto it = m_batches.find(key);
    if (it == m_batches.end())
        return;
    if (--it->depth > 0)
        return;
    Batch batch = *it;
    m_batches.erase(it);
    if (!batch.pending || !batch.doc || !batch.own)
        return;
    // Another program wrote the file since the batch read it: saving the
    // batch's lines would put back what that program changed.
    if (FileStamp::of(path) != batch.stamp || generationOf(key) != batch.generation) {
        forget(key);
        throw FileError(QStringLiteral("%1 was changed by another program while Lynkor was changing it; Lynkor "
                                       "kept that program's version and did not save its own changes.")
                            .arg(PathNames::toQt(path)));
    }
    saveKept(path, batch.doc);
}
