// Pictures served the way other users' avatar addresses may answer: a
// picture, a body far too large, a move elsewhere; for the avatar tests.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace dravel::test {

class LocalWorkspaceServer;

// GET /pictures/<name>: the bytes given for the name as image/png, 404 for others.
// GET /pictures-huge: a body of `hugeBytes` bytes.
// GET /pictures-moved?to=<address>: a 302 to that address.
void installPictureRoutes(LocalWorkspaceServer& server, QHash<QString, QByteArray> pictures,
                          qint64 hugeBytes = 3 * 1024 * 1024);

}  // namespace dravel::test
