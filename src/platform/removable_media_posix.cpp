// Removable media through GIO's volume monitor, which knows what the desktop shows the player.
#include <gio/gio.h>
#include <sys/stat.h>

#include "platform/removable_media.h"

namespace zel {

namespace {

// A fixed disk the desktop also shows (a second internal disk) takes no bonus pictures; a
// mount without a drive (a loop-mounted image, or the plain Unix monitor) is taken as shown.
bool onFixedDisk(GMount* mount) {
  GDrive* drive = g_mount_get_drive(mount);
  if (!drive) return false;
  const bool fixed = !g_drive_is_removable(drive) && !g_drive_is_media_removable(drive);
  g_object_unref(drive);
  return fixed;
}

}  // namespace

std::vector<std::filesystem::path> mountedRemovableMedia() {
  std::vector<std::filesystem::path> folders;
  // A fresh monitor each time: the program runs no GLib main loop, so a monitor kept from an
  // earlier look-up would never have heard of a medium plugged in since.
  GVolumeMonitor* monitor = g_volume_monitor_get();
  GList* mounts = g_volume_monitor_get_mounts(monitor);
  for (GList* item = mounts; item; item = item->next) {
    GMount* mount = G_MOUNT(item->data);
    if (g_mount_is_shadowed(mount) || onFixedDisk(mount)) continue;
    GFile* root = g_mount_get_root(mount);
    if (g_file_is_native(root)) {
      if (char* path = g_file_get_path(root)) {
        folders.emplace_back(path);
        g_free(path);
      }
    }
    g_object_unref(root);
  }
  g_list_free_full(mounts, g_object_unref);
  g_object_unref(monitor);
  return folders;
}

uint64_t deviceOf(const std::filesystem::path& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return 0;
  return uint64_t(st.st_dev);
}

}  // namespace zel
