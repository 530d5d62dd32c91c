# The modules of the core, bottom up. Each owns the files matching its patterns.

tc_module(platform
  SOURCES platform/*.cpp
  POSIX_ONLY platform/file.cpp platform/fs.cpp platform/paths.cpp platform/file_lock.cpp
             platform/process.cpp
  SUPPORT tests/support/platform_*.cpp
  TESTS tests/platform/*_test.cpp)

# The readers' one sink for what they find wrong with a member.
tc_module(diagnostics
  SOURCES formats/diagnostics*.cpp
  DEPS platform
  TESTS tests/formats/diagnostics*_test.cpp)

tc_module(archive
  SOURCES formats/track_archive*.cpp formats/settings_files*.cpp
  DEPS platform diagnostics
  SUPPORT tests/support/archive_*.cpp
  TESTS tests/formats/track_archive*_test.cpp)

# What both drivers share: the converter base (embedded files, outputs, packing) and the patch
# installer.
tc_module(convert
  SOURCES convert/*.cpp
  DEPS archive
  SUPPORT tests/support/patch_*.cpp
  TESTS tests/convert/*_test.cpp)

tc_module(palette
  SOURCES formats/palette_matcher*.cpp
  DEPS platform
  SUPPORT tests/support/palette_*.cpp
  TESTS tests/formats/palette_*_test.cpp
  TEST_DEPS tc_texture_support)

tc_module(texture
  SOURCES formats/texture_file*.cpp
  DEPS palette diagnostics
  SUPPORT tests/support/texture_*.cpp
  TESTS tests/formats/texture_*_test.cpp)

tc_module(images
  SOURCES formats/image_files*.cpp formats/sprite_file*.cpp
  DEPS texture palette convert
  SUPPORT tests/support/image_*.cpp
  TESTS tests/formats/image_*_test.cpp tests/formats/sprite_*_test.cpp
  TEST_DEPS tc_resources_forward tc_resources_reverse)

tc_module(objects
  SOURCES formats/object_*.cpp
  DEPS convert palette
  SUPPORT tests/support/object_*.cpp
  TESTS tests/formats/object_*_test.cpp)

tc_module(fwd_objects
  SOURCES forward/object_*.cpp forward/track_geometry*.cpp
  DEPS objects images
  SUPPORT tests/support/fwd_objects_*.cpp
  TESTS tests/forward/object_*_test.cpp tests/forward/track_geometry*_test.cpp
  TEST_DEPS tc_samples tc_forward_support)

tc_module(fwd_settings
  SOURCES forward/forward_settings*.cpp
  DEPS convert
  SUPPORT tests/support/settings_*.cpp
  TESTS tests/forward/forward_settings*_test.cpp)

tc_module(forward
  SOURCES forward/forward_converter*.cpp
  DEPS fwd_objects fwd_settings convert images texture resources_forward
  SUPPORT tests/support/forward_*.cpp
  TESTS tests/forward/forward_converter*_test.cpp
  TEST_DEPS tc_samples)

tc_module(rev_objects
  SOURCES reverse/reverse_objects*.cpp
  DEPS objects
  SUPPORT tests/support/rev_objects_*.cpp
  TESTS tests/reverse/reverse_objects*_test.cpp)

tc_module(rev_settings
  SOURCES reverse/reverse_settings*.cpp
  DEPS convert
  SUPPORT tests/support/rev_settings_*.cpp
  TESTS tests/reverse/reverse_settings*_test.cpp)

tc_module(reverse
  SOURCES reverse/reverse_converter*.cpp
  DEPS rev_objects rev_settings images texture convert resources_reverse
  SUPPORT tests/support/reverse_*.cpp
  TESTS tests/reverse/reverse_converter*_test.cpp
  TEST_DEPS tc_samples)

tc_module(samples
  SOURCES samples/*.cpp
  DEPS archive_support palette_support texture_support images_support objects_support forward reverse)
