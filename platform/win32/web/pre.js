// The page's side of the browser platform, run before the program: settings
// from the URL query written into the in-memory data/init.txt, the
// parameters that are not settings (clock, trace), and each new screenshot
// offered as a download once the program has moved it to its name, then
// emptied.
(function() {
  var query = new URLSearchParams(window.location.search);
  // ?clock=frozen stops the program's clocks (the tests hold frames still with it).
  Module['korvalenFrozenClock'] = query.get('clock') === 'frozen';
  // ?trace=1 is the page's KORVALEN_TRACE=1: the platform's trace on the console.
  if (query.get('trace') === '1') {
    Module['preRun'] = [].concat(Module['preRun'] || [], [function() { ENV['KORVALEN_TRACE'] = '1'; }]);
  }
  var notSettings = {'clock': true, 'trace': true};

  // "key = value" lines appended to the settings: later lines override earlier ones.
  function settingsLines() {
    var lines = '';
    query.forEach(function(value, key) {
      if (notSettings[key]) return;
      // One line each: a line break or a slash (a comment) in the query cannot add more.
      var clean = function(text) { return text.replace(/[\r\n\/]/g, ' '); };
      lines += clean(key) + ' = ' + clean(value) + '\n';
    });
    return lines;
  }

  // A finished screenshot goes to the browser as a download and leaves the
  // page's memory: its name stays behind as an empty file, so the program's
  // search for the first free name passes over it for the rest of the visit.
  function offerDownload(path) {
    var url = URL.createObjectURL(new Blob([FS.readFile(path)], {type: 'image/bmp'}));
    FS.truncate(path, 0);
    var link = document.createElement('a');
    link.href = url;
    link.download = path.split('/').pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    // A browser may fetch the address a moment after the click: the picture
    // is let go a few seconds later, not kept for the visit.
    setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
  }

  var previous = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = function() {
    var lines = settingsLines();
    if (lines) {
      var path = 'data/init.txt';
      var text = FS.analyzePath(path).exists ? FS.readFile(path, {encoding: 'utf8'}) : '';
      if (text && text[text.length - 1] !== '\n') text += '\n';
      FS.writeFile(path, text + lines);
    }
    // The screenshot writer finishes a file under a temporary name and moves it
    // over screenNNN.bmp: the move is when the file is complete.
    var rename = FS.rename;
    FS.rename = function(from, to) {
      var result = rename.apply(FS, arguments);
      if (/(^|\/)screen\d{3,}\.bmp$/.test(to)) offerDownload(to);
      return result;
    };
    // A test fixture may change the file system before the program starts;
    // it sees the calls it uses under their own names, which the minifier
    // leaves alone only in quotes.
    var fixture = window['korvalenBeforeStart'];
    if (typeof fixture === 'function') {
      fixture({
        'readdir': function(path) { return FS.readdir(path); },
        'stat': function(path) { return {'size': FS.stat(path).size}; },
        'unlink': function(path) { FS.unlink(path); },
        'readFile': function(path) { return FS.readFile(path); },
        'writeFile': function(path, data) { FS.writeFile(path, data); }
      });
    }
    if (previous) previous();
  };
})();
