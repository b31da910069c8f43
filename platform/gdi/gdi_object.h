// GdiObject: what every GDI handle stands for. The HandleTable owns the objects and hands out their
// handles; a DC refers to the objects selected into it by pointer, which stays valid because an
// object a DC holds cannot be deleted.
#pragma once

#include <windows.h>

namespace tw::gdi {

enum class ObjectKind { Dc, Bitmap, Brush, Pen, Font };

class GdiObject {
 public:
  explicit GdiObject(ObjectKind kind) : kind_(kind) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  ObjectKind Kind() const { return kind_; }
  HGDIOBJ Handle() const { return handle_; }
  // Stock objects belong to the system: DeleteObject leaves them alone.
  bool IsStock() const { return stock_; }

 private:
  friend class HandleTable;
  ObjectKind kind_;
  HGDIOBJ handle_ = nullptr;
  bool stock_ = false;
};

}  // namespace tw::gdi
