# The modules of the core, bottom up, each with its own files (one per line, so a new file is a
# one-line change). A file missing from every list fails the configure (cmake/sources.cmake).

tc_module(platform
  SOURCES
    platform/file_common.cpp
    platform/ordered_work.cpp
    platform/os_files.cpp
    platform/path_names.cpp
    platform/profile.cpp
    platform/random.cpp
    platform/stop_signals.cpp
    platform/text.cpp
    platform/text_file.cpp
    platform/unicode.cpp
    platform/wildcard.cpp
  POSIX_SOURCES
    platform/file.cpp
    platform/file_lock.cpp
    platform/fs.cpp
    platform/large_buffer_posix.cpp
    platform/paths.cpp
    platform/os_files_posix.cpp
    platform/process.cpp
    platform/stop_signals_posix.cpp
    platform/system_posix.cpp
  WIN32_SOURCES
    platform/file_lock_win32.cpp
    platform/file_win32.cpp
    platform/fs_win32.cpp
    platform/large_buffer_win32.cpp
    platform/paths_win32.cpp
    platform/os_files_win32.cpp
    platform/process_win32.cpp
    platform/stop_signals_win32.cpp
    platform/system_win32.cpp
  SUPPORT
    tests/support/platform_fault_files.cpp
    tests/support/platform_faults.cpp
    tests/support/platform_recording.cpp
    tests/support/platform_snapshot.cpp
  TESTS
    tests/platform/byte_cursor_test.cpp
    tests/platform/ordered_work_test.cpp
    tests/platform/large_buffer_test.cpp
    tests/platform/path_names_test.cpp
    tests/platform/paths_test.cpp
    tests/platform/profile_test.cpp
  POSIX_TESTS
    tests/platform/file_failures_posix_test.cpp
    tests/platform/remove_tree_posix_test.cpp
  WIN32_TESTS
    tests/platform/files_win32_test.cpp
    tests/platform/process_win32_test.cpp)

# The readers' one sink for what they find wrong with a member.
tc_module(diagnostics
  SOURCES
    formats/diagnostics.cpp
  DEPS platform
  TESTS
    tests/formats/diagnostics_test.cpp)

tc_module(archive
  SOURCES
    formats/settings_files.cpp
    formats/track_archive.cpp
  DEPS platform diagnostics
  SUPPORT
    tests/support/archive_builder.cpp
  TESTS
    tests/formats/settings_files_test.cpp
    tests/formats/track_archive_test.cpp)

# What both drivers share: the converter base (embedded files, outputs, packing) and the patch
# installer.
tc_module(convert
  SOURCES
    convert/conversion_run.cpp
    convert/converter_base.cpp
    convert/patch_installer.cpp
    convert/patch_installer_archive.cpp
    convert/preflight.cpp
    convert/run_context.cpp
    convert/run_files.cpp
    convert/transaction.cpp
  DEPS archive objects images
  SUPPORT
    tests/support/patch_builder.cpp
  TESTS
    tests/convert/converter_base_test.cpp
    tests/convert/patch_installer_test.cpp
    tests/convert/run_context_test.cpp
    tests/convert/transaction_test.cpp
  POSIX_TESTS
    tests/convert/run_context_posix_test.cpp
    tests/convert/transaction_posix_test.cpp
    tests/convert/stage_cleanup_posix_test.cpp
  WIN32_TESTS
    tests/convert/run_context_win32_test.cpp)

tc_module(palette
  SOURCES
    formats/palette_matcher.cpp
  DEPS platform
  SUPPORT
    tests/support/palette_builder.cpp
  TESTS
    tests/formats/palette_matcher_test.cpp
  TEST_DEPS tc_texture_support)

tc_module(texture
  SOURCES
    formats/texture_file.cpp
    formats/texture_file_layout.cpp
    formats/texture_file_levels.cpp
    formats/texture_file_reverse.cpp
  DEPS palette diagnostics
  TESTS
    tests/formats/texture_file_test.cpp
    tests/formats/texture_huge_header_test.cpp
    tests/formats/texture_levels_test.cpp
    tests/formats/texture_reverse_test.cpp)

tc_module(images
  SOURCES
    formats/image_files.cpp
    formats/image_files_stp.cpp
    formats/sprite_file.cpp
    formats/sprite_file_srb.cpp
    formats/sprite_file_view.cpp
    formats/sprite_file_width.cpp
  DEPS texture palette archive
  SUPPORT
    tests/support/image_pictures.cpp
  TESTS
    tests/formats/image_embedded_test.cpp
    tests/formats/image_encode_test.cpp
    tests/formats/image_huge_header_test.cpp
    tests/formats/image_pcx_test.cpp
    tests/formats/image_stp_test.cpp
    tests/formats/sprite_pmp_test.cpp
    tests/formats/sprite_srb_test.cpp
    tests/formats/sprite_view_test.cpp
  TEST_DEPS tc_resources_forward tc_resources_reverse)

tc_module(objects
  SOURCES
    formats/object_file.cpp
    formats/object_output.cpp
    formats/object_records.cpp
    formats/object_run.cpp
  DEPS archive palette
  SUPPORT
    tests/support/object_builder.cpp
  TESTS
    tests/formats/object_blv2_records_test.cpp
    tests/formats/object_damage_test.cpp
    tests/formats/object_file_test.cpp
    tests/formats/object_output_test.cpp
    tests/formats/object_t2_records_test.cpp
  TEST_DEPS tc_convert)

tc_module(fwd_objects
  SOURCES
    forward/object_rewrite.cpp
    forward/object_sections.cpp
    forward/object_translate_record.cpp
    forward/object_translation.cpp
    forward/object_writing.cpp
    forward/track_geometry.cpp
  DEPS objects images
  SUPPORT
    tests/support/fwd_objects_output.cpp
  TESTS
    tests/forward/object_damage_test.cpp
    tests/forward/object_driver_test.cpp
    tests/forward/object_huge_header_test.cpp
    tests/forward/object_rewrite_test.cpp
    tests/forward/object_run_test.cpp
    tests/forward/object_sample_test.cpp
    tests/forward/object_sections_test.cpp
    tests/forward/object_split_test.cpp
    tests/forward/object_translation_rules_test.cpp
    tests/forward/object_translation_test.cpp
    tests/forward/object_vertex_block_test.cpp
    tests/forward/track_geometry_test.cpp
  TEST_DEPS tc_samples tc_forward_support)

tc_module(fwd_settings
  SOURCES
    forward/forward_settings.cpp
    forward/forward_settings_lines.cpp
    forward/forward_settings_tables.cpp
  DEPS convert
  SUPPORT
    tests/support/settings_builder.cpp
  TESTS
    tests/forward/forward_settings_lines_test.cpp
    tests/forward/forward_settings_test.cpp)

tc_module(forward
  SOURCES
    forward/forward_converter.cpp
  DEPS fwd_objects fwd_settings convert images texture resources_forward
  SUPPORT
    tests/support/forward_track.cpp
  TESTS
    tests/forward/forward_converter_images_test.cpp
    tests/forward/forward_converter_refusals_test.cpp
    tests/forward/forward_converter_safety_test.cpp
    tests/forward/forward_converter_settings_test.cpp
    tests/forward/forward_converter_test.cpp
    tests/forward/forward_converter_textures_test.cpp
  TEST_DEPS tc_samples)

tc_module(rev_objects
  SOURCES
    reverse/reverse_objects.cpp
    reverse/reverse_objects_records.cpp
    reverse/reverse_objects_t2.cpp
  DEPS objects
  SUPPORT
    tests/support/rev_objects_output.cpp
  TESTS
    tests/reverse/reverse_objects_run_test.cpp
    tests/reverse/reverse_objects_structure_test.cpp
    tests/reverse/reverse_objects_test.cpp
  TEST_DEPS tc_convert tc_reverse_support)

tc_module(rev_settings
  SOURCES
    reverse/reverse_settings.cpp
    reverse/reverse_settings_calendar.cpp
    reverse/reverse_settings_lines.cpp
  DEPS convert
  SUPPORT
    tests/support/rev_settings_fixture.cpp
  TESTS
    tests/reverse/reverse_settings_calendar_test.cpp
    tests/reverse/reverse_settings_test.cpp)

tc_module(reverse
  SOURCES
    reverse/reverse_converter.cpp
    reverse/reverse_converter_diagram.cpp
    reverse/reverse_converter_members.cpp
  DEPS rev_objects rev_settings images texture convert resources_reverse
  SUPPORT
    tests/support/reverse_track.cpp
  TESTS
    tests/reverse/reverse_converter_diagram_test.cpp
    tests/reverse/reverse_converter_members_test.cpp
    tests/reverse/reverse_converter_refusals_test.cpp
    tests/reverse/reverse_converter_safety_test.cpp
    tests/reverse/reverse_converter_sample_test.cpp
    tests/reverse/reverse_converter_test.cpp
    tests/reverse/run_cancel_test.cpp
  POSIX_TESTS
    tests/reverse/reverse_converter_safety_posix_test.cpp
  TEST_DEPS tc_samples)

# The builders of the sample tracks' textures, sprites and objects; the tests' builders of the
# same files are these under the tests' names.
tc_module(sample_builders
  SOURCES
    samples/builders/object_model_builder.cpp
    samples/builders/sprite_builders.cpp
    samples/builders/texture_builder.cpp
  DEPS images texture objects)
target_link_libraries(tc_texture_support INTERFACE tc_sample_builders)
target_link_libraries(tc_images_support PUBLIC tc_sample_builders)
target_link_libraries(tc_objects_support PUBLIC tc_sample_builders)

tc_module(samples
  SOURCES
    samples/sample_blv2.cpp
    samples/sample_blv2_media.cpp
    samples/sample_blv2_objects.cpp
    samples/sample_blv2_settings.cpp
    samples/sample_pictures.cpp
    samples/sample_scaled.cpp
    samples/sample_t2.cpp
    samples/sample_t2_objects.cpp
    samples/sample_t2_patches.cpp
    samples/sample_t2_pictures.cpp
    samples/sample_t2_settings.cpp
    samples/sample_t2_sprites.cpp
    samples/sample_t2_textures.cpp
    samples/sample_writer.cpp
  DEPS sample_builders archive images forward reverse)
