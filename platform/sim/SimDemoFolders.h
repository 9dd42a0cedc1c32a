#pragma once

#include <QString>

namespace palvo {

// The folders the demo desktop's folder tiles show: "Downloads" (a few files, for the
// fan) and "Documents" (more files and subfolders, for the grid), under Palvo's cache
// folder. Missing sample files are written again on each call; files the user added or
// changed there are left alone.
namespace SimDemoFolders {

QString root();
// The demo folder `name` ("Downloads", "Documents"), filled; its path.
QString prepare(const QString& name);

} // namespace SimDemoFolders

} // namespace palvo
