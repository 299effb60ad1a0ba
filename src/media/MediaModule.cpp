// Home of the media subsystem's library.
