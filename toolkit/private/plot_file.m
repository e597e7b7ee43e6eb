function varargout = plot_file (varargin)
  % PLOT_FILE  Open, lay out and write the toolkit's picture files.
  %
  %   The plotting functions of the toolkit share this helper; it is not
  %   meant to be called directly.
  %
  %   [picture, rest] = plot_file ('options', who, default_size, args)
  %     takes the options 'size' ([width, height] in centimetres, default
  %     default_size) and 'resolution' (dots per inch of a PNG file,
  %     default 150) out of the name, value list args and returns them as
  %     the struct picture, with the other pairs in rest.  who names the
  %     calling function in the messages.
  %   fig = plot_file (file, picture) opens a new figure of that size:
  %     invisible when file names a picture to write (checked first: a name
  %     ending in .svg or .png in a folder that exists), a window when file
  %     is ''.
  %   plot_file (fig, file) writes the figure to file, SVG for a name ending
  %     in .svg and PNG for .png, and closes it, on failure too.
  %   k = plot_file ('scale', fig) is the factor by which the writer
  %     multiplies every font size, line width and marker size it sets
  %     (above 1 for a PNG file drawn by gnuplot, whose canvas is scaled to
  %     the resolution asked for).
  %   t = plot_file ('lines', fig, lines) is the text for a title of
  %     several lines (a cell of texts) as the figure's toolkit takes it.
  %   plot_file ('colorbar', fig, ax, bar, margins) places the axes ax
  %     inset by margins and the colour bar bar beside them.
  %   [...] = plot_file ('draw', fig, file, drawer) calls drawer () to draw
  %     into fig and returns its outputs; a failure closes fig; when file is
  %     not '', fig is then written there and closed.
  %   pos = plot_file ('inset', fig, box, margins) is the box [left, bottom,
  %     width, height] (normalised units of fig) less the margins [left,
  %     right, top, bottom] given in points (scaled by k), so that the room
  %     kept for texts does not depend on the size of the figure.
  %
  %   Names given by the caller never reach the plotting back-end (the
  %   gnuplot toolkit hands a file name to a shell and to gnuplot commands
  %   unquoted): the picture is printed under a fixed name in a fresh folder
  %   of safe characters made inside the target folder, checked, renamed
  %   into place, and the folder removed.  Without a display Octave draws
  %   with gnuplot and would warn that this toolkit is discouraged (there is
  %   no other) and, on a first print, that Ghostscript is missing (which
  %   SVG and PNG do not need); both warnings are off while plot_file works
  %   and back as they were after.
  %
  %   Errors: plot_file:file (a name not ending in .svg or .png),
  %   plot_file:folder (a folder that does not exist), plot_file:write (the
  %   picture could not be written), plot_file:option (a wrong size or
  %   resolution).
  %
  %   See also plot_run, plot_table, plot_map, print.
  if nargin >= 1 && ischar (varargin{1})
    args = varargin(2:end);
    switch varargin{1}
      case 'options'
        [varargout{1}, varargout{2}] = action_options (args{:});
        return;
      case 'inset'
        varargout{1} = action_inset (args{:});
        return;
      case 'lines'
        varargout{1} = action_lines (args{:});
        return;
      case 'scale'
        varargout{1} = action_scale (args{:});
        return;
      case 'colorbar'
        action_colorbar (args{:});
        return;
      case 'draw'
        if nargout > 0
          [varargout{1:nargout}] = action_draw (args{:});
        else
          action_draw (args{:});
        end
        return;
    end
  end
  if ~ishandle_figure (varargin{1})
    varargout{1} = quietly (@() open_figure (varargin{:}));
  else
    write_quietly (varargin{:});
  end
end

function write_quietly (fig, file)
  quietly (@() write_figure (fig, file));
end

function varargout = quietly (job)
  % job () with the two needless warnings off, then as they were.
  quiet = {'Octave:gnuplot-graphics', 'print:nogs'};
  states = [warning('query', quiet{1}), warning('query', quiet{2})];
  warning ('off', quiet{1});
  warning ('off', quiet{2});
  try
    if nargout > 0
      varargout{1} = job ();
    else
      job ();
    end
  catch err
    restore (states);
    rethrow (err);
  end
  restore (states);
end

function yes = ishandle_figure (x)
  yes = ~ischar (x) && isscalar (x) && ishandle (x) && strcmp (get (x, 'type'), 'figure');
end

function [picture, rest] = action_options (who, default_size, args)
  picture = struct ('size', default_size, 'resolution', 150);
  rest = {};
  for k = 1:2:numel (args) - 1
    name = args{k};
    value = args{k + 1};
    if ischar (name) && strcmpi (name, 'size')
      if ~isnumeric (value) || ~isreal (value) || numel (value) ~= 2 || any (~isfinite (value)) ...
         || any (value < 2) || any (value > 100)
        error ('plot_file:option', ['%s: size must be [width, height] in centimetres, ', ...
               'each from 2 to 100'], who);
      end
      picture.size = double (value(:)');
    elseif ischar (name) && strcmpi (name, 'resolution')
      if ~isnumeric (value) || ~isreal (value) || ~isscalar (value) || ~isfinite (value) ...
         || value < 36 || value > 1200
        error ('plot_file:option', '%s: resolution must be a number of dots per inch from 36 to 1200', who);
      end
      picture.resolution = double (value);
    else
      rest(end + 1:end + 2) = {name, value};
    end
  end
  if mod (numel (args), 2) ~= 0
    rest{end + 1} = args{end};
  end
end

function fig = open_figure (file, picture)
  if nargin < 2
    picture = struct ('size', [17, 15], 'resolution', 150);
  end
  picture.scale = 1;
  if isempty (file)
    fig = figure ();
  else
    [~, ext] = target (file);
    fig = figure ('visible', 'off');
    if strcmp (ext, '.png') && exist ('OCTAVE_VERSION', 'builtin') && strcmp (graphics_toolkit (fig), 'gnuplot')
      % gnuplot draws a PNG with one pixel per point of its canvas: the
      % resolution asked for is a canvas that much larger, on which the
      % writer scales every text, line and marker alike (plot_file ('scale')).
      picture.scale = picture.resolution / 72;
    end
  end
  % 72 points to the inch.
  canvas = picture.size * picture.scale;
  set (fig, 'units', 'points', 'position', [50, 50, canvas / 2.54 * 72], ...
       'paperunits', 'centimeters', 'papersize', canvas, ...
       'paperposition', [0, 0, canvas], 'color', 'w');
  setappdata (fig, 'velotoolkit_picture', picture);
end

function k = action_scale (fig)
  picture = getappdata (fig, 'velotoolkit_picture');
  k = 1;
  if ~isempty (picture)
    k = picture.scale;
  end
end

function lines = action_lines (fig, lines)
  % gnuplot takes the lines of a title as one text with \n between them.
  if exist ('OCTAVE_VERSION', 'builtin') && strcmp (graphics_toolkit (fig), 'gnuplot')
    lines = strjoin (lines, '\\n');
  end
end

function pos = action_inset (fig, box, margins)
  units = get (fig, 'units');
  set (fig, 'units', 'points');
  extent = get (fig, 'position');
  set (fig, 'units', units);
  w = extent(3);
  h = extent(4);
  margins = margins * action_scale (fig);
  pos = [box(1) + margins(1) / w, box(2) + margins(4) / h, ...
         box(3) - (margins(1) + margins(2)) / w, box(4) - (margins(3) + margins(4)) / h];
end

function action_colorbar (fig, ax, bar, margins)
  % The axes inset by margins (points) and the colour bar, 14 points wide,
  % 12 points to their right; its ticks and label go into the right margin.
  box = action_inset (fig, [0, 0, 1, 1], margins);
  set (ax, 'position', box);
  gap = action_inset (fig, [0, 0, 1, 1], [12, 0, 0, 0]);
  width = action_inset (fig, [0, 0, 1, 1], [14, 0, 0, 0]);
  set (bar, 'position', [box(1) + box(3) + gap(1), box(2), width(1), box(4)]);
end

function varargout = action_draw (fig, file, drawer)
  % drawer () draws into fig; a failure closes fig.  With a file, the
  % figure is written there and closed.
  try
    if nargout > 0
      [varargout{1:nargout}] = drawer ();
    else
      drawer ();
    end
  catch err
    close_figure (fig);
    rethrow (err);
  end
  if ~isempty (file)
    write_quietly (fig, file);
  end
end

function write_figure (fig, file)
  closer = onCleanup (@() close_figure (fig));
  [folder, ext] = target (file);
  picture = getappdata (fig, 'velotoolkit_picture');
  if isempty (picture)
    picture = struct ('size', [17, 15], 'resolution', 150);
  end
  stage = make_stage (folder, file);
  staged = fullfile (stage, ['picture', ext]);
  try
    render (fig, stage, ext, picture);
    check_written (staged, file);
    move_into_place (staged, file);
    check_written (file, file);
  catch err
    remove_stage (stage, staged);
    rethrow (err);
  end
  remove_stage (stage, staged);
end

function [folder, ext] = target (file)
  if ~ischar (file) || size (file, 1) ~= 1
    error ('plot_file:file', 'plot_file: the picture file must be a text (a name ending in .svg or .png)');
  end
  [folder, ~, ext] = fileparts (file);
  ext = lower (ext);
  if ~any (strcmp (ext, {'.svg', '.png'}))
    error ('plot_file:file', 'plot_file: %s: give a file name ending in .svg or .png', file);
  end
  if isempty (folder)
    folder = '.';
  end
  if exist (folder, 'dir') ~= 7
    error ('plot_file:folder', 'plot_file: %s: the folder %s does not exist', file, folder);
  end
end

function stage = make_stage (folder, file)
  % A fresh folder of safe characters beside the picture: the back-end only
  % ever sees its fixed, relative file name inside it.
  for attempt = 1:20
    [~, base] = fileparts (tempname ());
    base = regexprep (base, '[^A-Za-z0-9]', '');
    stage = fullfile (folder, ['.velotoolkit_', base]);
    if exist (stage, 'file') == 0
      [ok, message] = mkdir (stage);
      if ok
        return;
      end
      error ('plot_file:write', 'plot_file: cannot write %s: %s', file, message);
    end
  end
  error ('plot_file:write', 'plot_file: cannot write %s: no fresh temporary folder in %s', file, folder);
end

function render (fig, stage, ext, picture)
  here = pwd ();
  cd (stage);   % an empty folder made above: nothing in it shadows a function
  try
    print_picture (fig, ['picture', ext], ext, picture);
  catch err
    cd (here);
    rethrow (err);
  end
  cd (here);
end

function print_picture (fig, name, ext, picture)
  dpi = sprintf ('-r%d', round (picture.resolution));
  if exist ('OCTAVE_VERSION', 'builtin') && strcmp (graphics_toolkit (fig), 'gnuplot')
    % The canvas was made resolution / 72 times larger (see open_figure).
    % gnuplot's -dpng goes through Ghostscript, its cairo terminal does not.
    if strcmp (ext, '.png')
      print (fig, name, '-dpngcairo');
    else
      print (fig, name, '-dsvg');
    end
  elseif strcmp (ext, '.png')
    print (fig, name, '-dpng', dpi);
  else
    print (fig, name, '-dsvg');
  end
end

function check_written (written, file)
  if file_bytes (written) <= 0
    error ('plot_file:write', 'plot_file: the picture %s was not written', file);
  end
end

function bytes = file_bytes (name)
  % The size of a plain file, -1 when there is none.  Octave's dir and
  % delete read a name as a pattern (a backslash, * or ? in it changes what
  % they find); stat and unlink take it as it is.
  bytes = -1;
  if exist ('OCTAVE_VERSION', 'builtin')
    [info, status] = stat (name);
    if status == 0 && S_ISREG (info.mode)
      bytes = info.size;
    end
  else
    info = dir (name);
    if numel (info) == 1 && ~info.isdir
      bytes = info.bytes;
    end
  end
end

function remove_file (name)
  if exist ('OCTAVE_VERSION', 'builtin')
    unlink (name);
  else
    delete (name);
  end
end

function move_into_place (staged, file)
  if exist ('OCTAVE_VERSION', 'builtin')
    [status, message] = rename (staged, file);   % the system call: no shell
    ok = status == 0;
  else
    [ok, message] = movefile (staged, file, 'f');
  end
  if ~ok
    error ('plot_file:write', 'plot_file: cannot write %s: %s', file, message);
  end
end

function remove_stage (stage, staged)
  % The stage holds at most the staged picture (print writes nothing else).
  if file_bytes (staged) >= 0
    remove_file (staged);
  end
  if exist (stage, 'dir') == 7
    rmdir (stage);
  end
end

function close_figure (fig)
  if ishandle (fig)
    close (fig);
  end
end

function restore (states)
  for k = 1:numel (states)
    warning (states(k).state, states(k).identifier);
  end
end

%!test
%! file = [tempname(), '.svg'];
%! lastwarn ('');
%! fig = plot_file (file);
%! plot ([0 1], [0 1]);
%! plot_file (fig, file);
%! assert (lastwarn (), '');
%! assert (exist (file, 'file'), 2);
%! assert (~ishandle (fig));
%! delete (file);

%!test
%! % A write that fails (a folder in the way) is an error, leaves no
%! % figure open and nothing beside that folder.
%! folder = tempname ();
%! mkdir (fullfile (folder, 'x.svg'));
%! fig = plot_file (fullfile (folder, 'x.svg'));
%! plot ([0 1], [0 1]);
%! try
%!   plot_file (fig, fullfile (folder, 'x.svg'));
%!   error ('no error');
%! catch err
%!   assert (err.identifier, 'plot_file:write');
%! end
%! assert (~ishandle (fig));
%! assert (readdir (folder)', {'.', '..', 'x.svg'});
%! rmdir (fullfile (folder, 'x.svg'));
%! rmdir (folder);

%!error <\.svg or \.png> plot_file ('picture.pdf')
%!error <does not exist> plot_file (fullfile (tempname (), 'x.svg'))
