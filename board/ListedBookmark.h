#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class IniStore;

// A bookmark as a result list (search, duplicates, link checker) showed it:
// where it was, and its address and title as they were read then. A list
// acts on a row only while the slot still holds that bookmark; slots move
// (alphabetizing, carrying, another window or program), and a row that acted
// on whatever its slot holds now would erase or edit the wrong bookmark.
struct ListedBookmark
{
    QByteArray page;
    QByteArray slot;
    QByteArray url;
    QByteArray title;

    // Whether the slot holds this bookmark now: the same address and title.
    bool isStillThere(IniStore& store, const QByteArray& path) const;
    // "<title>" is no longer where the list found it (page "<page>").
    QString goneText() const;

    // The listed bookmarks whose slot holds another bookmark now, or none;
    // the file is read once for all of them.
    static QList<ListedBookmark> moved(IniStore& store, const QByteArray& path, const QList<ListedBookmark>& listed);
    // The message for a bulk action refused because of them.
    static QString movedText(const QList<ListedBookmark>& moved);
};
