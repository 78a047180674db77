# libXtst (the X server's XTEST extension, which the window tests type with), as FindX11 finds
# it: sets Xtst_FOUND; the library is X11::Xtst. A package of its own, so that
# CMAKE_DISABLE_FIND_PACKAGE_Xtst hides it as it hides any other.
find_package(X11 QUIET)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Xtst REQUIRED_VARS X11_Xtst_LIB X11_Xtst_INCLUDE_PATH)
