// Where the browser's SDL 1.2 mixer does otherwise than the real one in what
// the player hears, made good: each effect's own volume, music played once
// when asked for once, music that stops when it is freed, and the question
// whether a device is open. Linked into the web page only (--js-library).
mergeInto(LibraryManager.library, {
  // What the page's end-to-end test reads to hear the game: the last plays of
  // music and effects, and music freed, as plain records (the last 64).
  $dusklickHeard: function(entry) {
    var log = Module['audioLog'] = Module['audioLog'] || [];
    log.push(entry);
    if (log.length > 64) log.shift();
  },

  // A playing instance of a sound decoded for Web Audio, shaped like the
  // <audio> element the rest of the mixer also handles.
  $dusklickWebAudioInstance: function(info) {
    return {
      resource: info,
      paused: false,
      currentPosition: 0,
      play: function() { SDL.playWebAudio(this); },
      pause: function() { SDL.pauseWebAudio(this); },
    };
  },

  // Chromium and Safari number the main row's - and = keys 189 and 187,
  // which the browser's SDL knows only by Firefox's numbers: without these
  // the volume keys beside the digits would do nothing.
  $dusklickKeyCodes__deps: ['$SDL'],
  $dusklickKeyCodes__postset: 'SDL.keyCodes[189] = 45; SDL.keyCodes[187] = 61;',
  $dusklickKeyCodes: {},

  // For the page: all sound held while the page is hidden and let go on the
  // player's return, and how it stands ('running', 'suspended').
  $dusklickPageSound__deps: ['$SDL'],
  $dusklickPageSound__postset:
      "Module['suspendSound'] = function() { if (SDL.audioContext) SDL.audioContext.suspend(); };" +
      "Module['resumeSound'] = function() { if (SDL.audioContext) SDL.audioContext.resume(); };" +
      "Module['soundState'] = function() { return SDL.audioContext ? SDL.audioContext.state : 'none'; };",
  $dusklickPageSound: {},

  Mix_QuerySpec__deps: ['$dusklickKeyCodes', '$dusklickPageSound'],
  Mix_QuerySpec: function(frequency, format, channels) {
    if (!SDL.audioContext) return 0;
    if (frequency) {{{ makeSetValue('frequency', '0', 'SDL.mixerFrequency', 'i32') }}};
    if (format) {{{ makeSetValue('format', '0', 'SDL.mixerFormat', 'i16') }}};
    if (channels) {{{ makeSetValue('channels', '0', 'SDL.mixerNumChannels', 'i32') }}};
    return 1;
  },

  // The mixer's per-chunk volume, 0..128, applied whenever the chunk plays.
  Mix_VolumeChunk: function(id, volume) {
    var info = SDL.audios[id];
    if (!info) return 0;
    var old = info.chunkVolume === undefined ? 128 : info.chunkVolume;
    if (volume >= 0) info.chunkVolume = Math.min(volume, 128);
    return old;
  },

  Mix_PlayChannel__deps: ['Mix_VolumeChunk', '$dusklickHeard', '$dusklickWebAudioInstance'],
  Mix_PlayChannel: function(channel, id, loops) {
    var info = SDL.audios[id];
    if (!info) return -1;
    if (!info.audio && !info.webAudio) return -1;
    if (channel == -1) {
      for (var i = SDL.channelMinimumNumber; i < SDL.numChannels; i++) {
        if (!SDL.channels[i].audio) {
          channel = i;
          break;
        }
      }
      if (channel == -1) return -1;  // every channel busy
    }
    var channelInfo = SDL.channels[channel];
    var audio;
    if (info.webAudio) {
      audio = dusklickWebAudioInstance(info);
    } else {
      audio = info.audio.cloneNode(true);
      audio.numChannels = info.audio.numChannels;
      audio.frequency = info.audio.frequency;
    }
    audio['onended'] = function() {
      if (channelInfo.audio == this) { channelInfo.audio.paused = true; channelInfo.audio = null; }
      if (SDL.channelFinished) {{{ makeDynCall('vi', 'SDL.channelFinished') }}}(channel);
    };
    channelInfo.audio = audio;
    audio.loop = loops != 0;
    var chunkVolume = info.chunkVolume === undefined ? 128 : info.chunkVolume;
    audio.volume = channelInfo.volume * chunkVolume / 128;
    audio.play();
    dusklickHeard({what: 'effect', id: id, volume: audio.volume});
    return channel;
  },
  Mix_PlayChannelTimed: 'Mix_PlayChannel',

  // loops: -1 for ever, n plays n times; the browser can only do once or for ever.
  Mix_PlayMusic__deps: ['Mix_HaltMusic', '$dusklickHeard', '$dusklickWebAudioInstance'],
  Mix_PlayMusic: function(id, loops) {
    if (SDL.music.audio && !SDL.music.audio.paused) SDL.music.audio.pause();
    var info = SDL.audios[id];
    if (!info) return -1;
    var audio;
    if (info.webAudio) {
      audio = dusklickWebAudioInstance(info);
    } else if (info.audio) {
      audio = info.audio;
    } else {
      return -1;
    }
    audio['onended'] = function() { if (SDL.music.audio == this) _Mix_HaltMusic(); };
    audio.loop = loops < 0 || loops > 1;
    audio.volume = SDL.music.volume;
    SDL.music.audio = audio;
    audio.play();
    dusklickHeard({what: 'music', id: id, loop: audio.loop, volume: audio.volume});
    return 0;
  },

  // Freeing the music that plays stops it first, as the real mixer does.
  Mix_FreeMusic__deps: ['Mix_HaltMusic', '$dusklickHeard'],
  Mix_FreeMusic: function(id) {
    var info = SDL.audios[id];
    var playing = SDL.music.audio;
    var halted = !!(info && playing && (playing === info.audio || playing.resource === info));
    if (halted) {
      _Mix_HaltMusic();
    }
    dusklickHeard({what: 'free-music', id: id, halted: halted,
                   stillPlaying: !!(SDL.music.audio && !SDL.music.audio.paused)});
    SDL.audios[id] = null;
  },
});
