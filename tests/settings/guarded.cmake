# The guarded pages against real UDP peers and simulated central units (own
# network namespace, so the links' local ports are private), with scripted
# dialog answers.
if(TARGET varna_settings_guarded AND TARGET varna_rooms AND TARGET varna_test_panelhost
   AND TARGET varna_test_dialoghost AND TARGET varna_sim)
  varna_add_gtest(settings_guarded_pages_test
    SOURCES NetworkPageTest.cpp IdPageTest.cpp MaintenancePageTest.cpp GuardedPageFixture.cpp
    LIBS varna_settings_guarded varna_rooms varna_sim varna_test_panelhost varna_test_dialoghost
    NETNS OFFSCREEN)
  target_include_directories(settings_guarded_pages_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
