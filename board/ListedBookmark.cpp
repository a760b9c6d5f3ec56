#include "ListedBookmark.h"

#include "AnsiText.h"
#include "BookmarkSlot.h"
#include "IniFiles32.h"

namespace {

bool holds(const TIniFile32& ini, const ListedBookmark& l)
{
    const BookmarkSlot slot(ini, l.page, l.slot);
    return slot.url() == l.url && slot.title() == l.title;
}

} // namespace

bool ListedBookmark::isStillThere(IniStore& store, const QByteArray& path) const
{
    const TIniFile32 ini(store, path);
    return holds(ini, *this);
}

QString ListedBookmark::goneText() const
{
    return QStringLiteral("\"%1\" is no longer where the list found it (page \"%2\").")
        .arg(AnsiText::toUi(title), AnsiText::toUi(page));
}

QList<ListedBookmark> ListedBookmark::moved(IniStore& store, const QByteArray& path,
                                            const QList<ListedBookmark>& listed)
{
    QList<ListedBookmark> out;
    if (listed.isEmpty())
        return out;
    const TIniFile32 ini(store, path);
    for (const ListedBookmark& l : listed)
        if (!holds(ini, l))
            out.push_back(l);
    return out;
}

QString ListedBookmark::movedText(const QList<ListedBookmark>& moved)
{
    const QString first = AnsiText::toUi(moved.first().title);
    const QString which = moved.size() == 1
                              ? QStringLiteral("\"%1\" is no longer where the list found it").arg(first)
                              : QStringLiteral("%1 of the listed bookmarks (\"%2\" among them) are no longer where "
                                               "the list found them")
                                    .arg(moved.size())
                                    .arg(first);
    return which + QStringLiteral(", so nothing was moved, copied or erased.");
}
