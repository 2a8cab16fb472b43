# The guarded pages: network parameters, ID writing, factory reset.
if(TARGET varna_engine AND TARGET varna_widgets AND TARGET varna_dialogs)
  add_library(varna_settings_guarded STATIC
    AddressText.cpp CIdPage.cpp CMaintenancePage.cpp CNetworkPage.cpp)
  target_link_libraries(varna_settings_guarded PUBLIC
    varna_engine varna_widgets varna_dialogs varna_skin varna_protocol)
endif()
