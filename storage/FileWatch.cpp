#include "FileWatch.h"

#include "IniStore.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                             IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FileWatch::FileWatch()
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
}

FileWatch::~FileWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray FileWatch::folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray FileWatch::nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

void FileWatch::watch(const QByteArray& file)
{
    if (m_fd < 0 || file.isEmpty())
        return;
    const QByteArray path = IniStore::normalized(file);
    const QByteArray folder = folderOf(path);
    Folder& f = m_folders[folder];
    if (f.wd < 0) {
        f.wd = ::inotify_add_watch(m_fd, folder.constData(), kEvents);
        if (f.wd >= 0)
            m_byWd.insert(f.wd, folder);
    }
    ++f.files[nameOf(path)];
    m_generations.insert(path, m_generations.value(path));
}

void FileWatch::unwatch(const QByteArray& file)
{
    if (m_fd < 0 || file.isEmpty())
        return;
    const QByteArray path = IniStore::normalized(file);
    const QByteArray folder = folderOf(path);
    auto it = m_folders.find(folder);
    if (it == m_folders.end())
        return;
    auto name = it->files.find(nameOf(path));
    if (name == it->files.end())
        return;
    if (--*name > 0)
        return;
    it->files.erase(name);
    m_generations.remove(path);
    m_pending.remove(path);
    if (it->files.isEmpty()) {
        if (it->wd >= 0) {
            ::inotify_rm_watch(m_fd, it->wd);
            m_byWd.remove(it->wd);
        }
        m_folders.erase(it);
    }
}

bool FileWatch::isWatched(const QByteArray& file) const
{
    return m_generations.contains(IniStore::normalized(file));
}

quint64 FileWatch::generation(const QByteArray& file)
{
    if (m_fd < 0 || m_generations.isEmpty())
        return 0;
    drain();
    return m_generations.value(IniStore::normalized(file));
}

void FileWatch::drain()
{
    alignas(inotify_event) char buffer[16 * 1024];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            const auto folder = m_byWd.constFind(e->wd);
            if (folder == m_byWd.constEnd())
                continue;
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder itself went: every file in it changed.
                const QByteArray folderPath = *folder;
                Folder& f = m_folders[folderPath];
                for (auto name = f.files.cbegin(); name != f.files.cend(); ++name) {
                    const QByteArray path = (folderPath == "/" ? QByteArray() : folderPath) + '/' + name.key();
                    ++m_generations[path];
                    m_pending.insert(path);
                    any = true;
                }
                if (e->mask & IN_IGNORED) {
                    // The system dropped the watch; the next watch() of a
                    // file there asks for a new one.
                    m_byWd.remove(e->wd);
                    f.wd = -1;
                }
                continue;
            }
            if (e->len == 0)
                continue;
            const QByteArray name(e->name);
            const QByteArray path = (*folder == "/" ? QByteArray() : *folder) + '/' + name;
            auto g = m_generations.find(path);
            if (g == m_generations.end())
                continue;
            ++*g;
            m_pending.insert(path);
            any = true;
        }
    }
    if (any && !m_announcing) {
        m_announcing = true;
        QTimer::singleShot(0, this, [this] { announce(); });
    }
}

void FileWatch::announce()
{
    m_announcing = false;
    const QSet<QByteArray> pending = std::exchange(m_pending, {});
    for (const QByteArray& path : pending)
        if (m_generations.contains(path))
            emit changed(path);
}
