// SPDX-License-Identifier: MIT
#include "tools/serve/page.h"

namespace serve {

// Holds what the browser gets for the sign-in pages and the terminal, as fixed strings with
// nothing filled in at run time. Markup, scripts and stylesheet meet through element ids (signin,
// message, terminal, ended), so an id changed in one string must change in the others. The
// student's script posts JSON to /login and then opens a WebSocket to /terminal in the same page;
// the teacher's posts to /teacher/login and reloads.
std::string studentPageHtml() {
    // page.js is deferred, so it runs once the body is parsed and finds the form; xterm.js is
    // loaded before it, so Terminal is defined by then.
    return R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Practice test</title>
<link rel="stylesheet" href="/xterm.css">
<link rel="stylesheet" href="/page.css">
<script src="/xterm.js"></script>
<script src="/page.js" defer></script>
</head>
<body>
<form id="signin" autocomplete="off">
  <h1>Sign in to take your test</h1>
  <label>Name <input name="name" required autofocus></label>
  <label>Password <input name="password" type="password" required></label>
  <button type="submit">Sign in</button>
  <p id="message" role="alert"></p>
</form>
<div id="terminal" hidden></div>
<p id="ended" hidden></p>
</body>
</html>
)";
}

// A sign-in that succeeds hides the form and calls startTerminal(), which opens the terminal
// before fit() measures its element. Output arrives as binary messages, and the streaming decoder
// holds back a UTF-8 character split between two of them until the rest comes. Keys are sent only
// while the socket is open. When it closes, code 1000 shows the plain farewell; any other code
// shows the server's reason, or a general text if it gave none. The sign-in's refusal text is
// shown as the server sent it.
std::string studentPageScript() {
    // Tones queue up in soundUntil: at 1000 ms with soundUntil at 1100, a 200 ms tone moves it to
    // 1300. In addBufferView a cell's number holds the background in its low nine bits, the
    // foreground in the next nine and the flags from bit 18; a colour of 256 or more is reported
    // as -1, the default. fit() takes the smaller ratio so that the whole screen shows: an 800 x
    // 500 terminal in a 1600 x 900 window gives 2 and 1.8, and is scaled by 1.8.
    return R"JS('use strict';
// The tones the package plays arrive as ESC ] 7717 ; HZ ; MS BEL and are
// played with Web Audio; each is kept in window.tones as [hz, ms] too.
window.tones = [];
let audio = null;
function playTone(hz, ms) {
  window.tones.push([hz, ms]);
  // The package waits the tone out before it reads the next key.
  window.soundUntil = Math.max(window.soundUntil || 0, performance.now()) + ms;
  try {
    if (!audio) audio = new AudioContext();
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    gain.gain.value = 0.05;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(audio.currentTime);
    oscillator.stop(audio.currentTime + ms / 1000);
  } catch (e) {
    // No audio on this machine: the screen goes on without it.
  }
}

// xterm.js 3 keeps its screen inside; this gives it the buffer interface
// of later versions (term.buffer.active.getLine(y).getCell(x)), so a test
// reads the cells the same way whatever the version.
function addBufferView(term) {
  const core = term._core;
  const cellOf = data => ({
    getChars: () => data[1],
    getFgColor: () => { const fg = (data[0] >> 9) & 0x1ff; return fg >= 256 ? -1 : fg; },
    getBgColor: () => { const bg = data[0] & 0x1ff; return bg >= 256 ? -1 : bg; },
    isBlink: () => ((data[0] >> 18) & 4) !== 0,
    isBold: () => ((data[0] >> 18) & 1) !== 0,
  });
  const active = {
    get length() { return core.buffer.lines.length; },
    get cursorX() { return core.buffer.x; },
    get cursorY() { return core.buffer.y; },
    getLine: y => {
      const line = core.buffer.lines.get(core.buffer.ydisp + y);
      if (!line) return undefined;
      return {
        length: line.length,
        getCell: x => (x < line.length ? cellOf(line.get(x)) : undefined),
        translateToString: () => {
          let text = '';
          for (let x = 0; x < line.length; ++x) text += line.get(x)[1] || ' ';
          return text;
        },
      };
    },
  };
  term.buffer = {active};
}

function fit(term) {
  const element = term.element;
  element.style.transform = '';
  const scale = Math.min(window.innerWidth / element.offsetWidth,
                         window.innerHeight / element.offsetHeight);
  element.style.transform = 'scale(' + scale + ')';
}

function showEnd(text) {
  const ended = document.getElementById('ended');
  ended.textContent = text;
  ended.hidden = false;
  window.sessionEnded = text;
}

// The PC's sixteen text colours, in the terminal's order.
const pcColours = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};

function startTerminal() {
  const box = document.getElementById('terminal');
  box.hidden = false;
  const term = new Terminal({cols: 80, rows: 25, scrollback: 0, cursorBlink: false,
                             fontFamily: 'DejaVu Sans Mono, monospace', fontSize: 16,
                             bellStyle: 'sound', theme: pcColours});
  window.term = term;
  term.open(box);
  addBufferView(term);
  term._core._inputHandler._parser.setOscHandler(7717, data => {
    const [hz, ms] = data.split(';').map(Number);
    if (hz > 0 && ms > 0) playTone(hz, ms);
  });
  fit(term);
  window.addEventListener('resize', () => fit(term));

  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  const socket = new WebSocket(scheme + location.host + '/terminal');
  socket.binaryType = 'arraybuffer';
  const decoder = new TextDecoder('utf-8');
  socket.onmessage = event => {
    window.lastOutput = performance.now();
    term.write(decoder.decode(new Uint8Array(event.data), {stream: true}));
  };
  socket.onclose = event => {
    showEnd(event.code === 1000 ? 'You may close this page'
                                : (event.reason || 'The connection to the test was lost.'));
  };
  term.on('data', data => {
    if (socket.readyState === WebSocket.OPEN) socket.send(data);
  });
  term.focus();
}

const form = document.getElementById('signin');
form.addEventListener('submit', async event => {
  event.preventDefault();
  const message = document.getElementById('message');
  message.textContent = '';
  const body = JSON.stringify({name: form.elements.name.value,
                               password: form.elements.password.value});
  let answer;
  try {
    answer = await fetch('/login', {method: 'POST', body, credentials: 'same-origin',
                                    headers: {'Content-Type': 'application/json'}});
  } catch (e) {
    message.textContent = 'The server cannot be reached.';
    return;
  }
  if (!answer.ok) {
    message.textContent = await answer.text();
    return;
  }
  form.hidden = true;
  startTerminal();
});
)JS";
}

// The form, #terminal and #ended are shown and hidden by their hidden attribute, so none of them
// may be given a display value here: it would override the attribute. The terminal scales from its
// top left corner, and inline-block makes its box as wide as its content, which is the width fit()
// divides by. #ended is fixed over the bottom edge, leaving the last screen visible behind it.
std::string pageCss() {
    return R"(html, body { margin: 0; height: 100%; background: #000; color: #ddd;
             font-family: sans-serif; overflow: hidden; }
form { max-width: 22em; margin: 4em auto; padding: 1.5em; background: #222; border-radius: 6px; }
form h1 { font-size: 1.3em; margin-top: 0; }
label { display: block; margin: 0.8em 0; }
input { display: block; width: 100%; box-sizing: border-box; font-size: 1.1em; padding: 0.3em; }
button { font-size: 1.1em; padding: 0.3em 1.2em; }
#message { color: #f88; min-height: 1.2em; }
#terminal .terminal { transform-origin: 0 0; display: inline-block; }
#ended { position: fixed; bottom: 0; left: 0; right: 0; margin: 0; padding: 0.6em;
         background: #036; color: #fff; text-align: center; font-size: 1.3em; }
table { border-collapse: collapse; margin: 1em; }
td, th { border: 1px solid #555; padding: 0.3em 0.8em; text-align: left; }
.teacher { overflow: auto; padding: 1em; }
a { color: #8cf; }
)";
}

// There is one teacher's password to a class, so the form asks for no name. It keeps the ids
// signin and message, which both teacherPageScript() and the shared stylesheet use.
std::string teacherSignInHtml() {
    return R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Teacher</title>
<link rel="stylesheet" href="/page.css">
<script src="/teacher.js" defer></script>
</head>
<body>
<form id="signin" autocomplete="off">
  <h1>The teacher's page</h1>
  <label>Password <input name="password" type="password" required autofocus></label>
  <button type="submit">Sign in</button>
  <p id="message" role="alert"></p>
</form>
</body>
</html>
)";
}

// On success the script builds no page itself: it reloads the same address, and the server answers
// again, this time with the session cookie in the request. A refusal goes in through textContent,
// so the browser shows the answer as text and does not parse it as markup.
std::string teacherPageScript() {
    return R"JS('use strict';
const form = document.getElementById('signin');
form.addEventListener('submit', async event => {
  event.preventDefault();
  const answer = await fetch('/teacher/login', {
    method: 'POST', credentials: 'same-origin', headers: {'Content-Type': 'application/json'},
    body: JSON.stringify({password: form.elements.password.value})});
  if (answer.ok) {
    location.reload();
  } else {
    document.getElementById('message').textContent = await answer.text();
  }
});
)JS";
}

}  // namespace serve
