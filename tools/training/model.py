"""The four transcription networks in the product's exact geometry, and their weight documents.

Each layer is a convolution over (time, bins). In time it is causal: the product streams one
frame per call, and its output at call t is bias + sum over taps i of tap_i(x[t - (T-1) + i]),
with frames before the start counting as zero. That is a cross-correlation over the input padded
with T-1 zero frames in front, which is what Conv2D.forward computes here, so a whole sequence run
through these modules gives exactly the product's per-call outputs. Along the bins the padding is
"same" with the left share floor(total / 2).

TranscriptionSet.calls runs the four networks and the set's delay rings (contour 7, note 1,
onset features 7) over a stream of frames; TranscriptionSet.posteriorgrams feeds a whole signal's
frames as the product does (ten zero frames of warm-up, the frames, ten zero frames of tail) and
returns the rows of every frame.
"""

import json

import torch
import torch.nn.functional as F

LOOKAHEAD = 10
# Receptive field of one output call in calls: the onset row at call s reads calls s-20 .. s.
CONTEXT = 2 * LOOKAHEAD


class Conv2D(torch.nn.Module):
    def __init__(self, fin, cin, cout, t, k, s):
        super().__init__()
        self.fin, self.cin, self.cout, self.t, self.k, self.s = fin, cin, cout, t, k, s
        self.fout = -(-fin // s)
        total = max((self.fout - 1) * s + k - fin, 0)
        self.pad_left, self.pad_right = total // 2, total - total // 2
        self.weight = torch.nn.Parameter(torch.empty(cout, cin, t, k))
        self.bias = torch.nn.Parameter(torch.zeros(cout))
        torch.nn.init.kaiming_uniform_(self.weight, a=5 ** 0.5)

    def forward(self, x):
        """x: [batch, cin, calls, fin] -> [batch, cout, calls, fout]."""
        x = F.pad(x, (self.pad_left, self.pad_right, self.t - 1, 0))
        return F.conv2d(x, self.weight, self.bias, stride=(1, self.s))

    def document_layer(self, activation):
        kernel = self.weight.detach().permute(2, 3, 1, 0).tolist()   # [T][K][Cin][Cout]
        return {
            "type": "conv2d",
            "activation": activation,
            "shape": [1, None, self.fout, self.cout],
            "kernel_size_time": self.t,
            "kernel_size_feature": self.k,
            "dilation": 1,
            "strides": self.s,
            "padding": "same",
            "num_filters_in": self.cin,
            "num_features_in": self.fin,
            "num_filters_out": self.cout,
            "weights": [kernel, self.bias.detach().tolist()],
        }

    def load_document_layer(self, layer):
        kernel = torch.tensor(layer["weights"][0], dtype=torch.float32)   # [T][K][Cin][Cout]
        with torch.no_grad():
            self.weight.copy_(kernel.permute(3, 2, 0, 1))
            self.bias.copy_(torch.tensor(layer["weights"][1], dtype=torch.float32))


class TranscriptionSet(torch.nn.Module):
    # (document name, input shape, [(conv geometry, activation)])
    NETWORKS = [
        ("contour", [1, None, 264, 8], [((264, 8, 8, 3, 39, 1), "relu"), ((264, 8, 1, 5, 5, 1), "sigmoid")]),
        ("note", [1, None, 264, 1], [((264, 1, 32, 7, 7, 3), "relu"), ((88, 32, 1, 7, 3, 1), "sigmoid")]),
        ("onset_1", [1, None, 264, 8], [((264, 8, 32, 5, 5, 3), "relu")]),
        ("onset_2", [1, None, 88, 33], [((88, 33, 1, 3, 3, 1), "sigmoid")]),
    ]

    def __init__(self):
        super().__init__()
        self.nets = torch.nn.ModuleDict()
        for name, _, layers in self.NETWORKS:
            self.nets[name] = torch.nn.ModuleList(Conv2D(*geometry) for geometry, _ in layers)

    @staticmethod
    def _delay(x, calls):
        return F.pad(x, (0, 0, calls, 0))[:, :, :x.shape[2], :]

    def calls(self, stream, logits=False):
        """stream: [batch, calls, 264, 8]. Returns the rows put out at every call, each
        [batch, calls, bins]: contour (264), note (88), onset (88); the logits of the three
        sigmoids when logits is true (the rows are their sigmoids)."""
        x = stream.permute(0, 3, 1, 2)
        c1, c2 = self.nets["contour"]
        n1, n2 = self.nets["note"]
        (of,) = self.nets["onset_1"]
        (on,) = self.nets["onset_2"]
        features = torch.relu(of(x))
        contour_logit = c2(torch.relu(c1(x)))
        contour = torch.sigmoid(contour_logit)
        note_logit = n2(torch.relu(n1(contour)))
        note = torch.sigmoid(note_logit)
        onset_logit = on(torch.cat([note, self._delay(features, 7)], dim=1))
        rows = (self._delay(contour_logit if logits else contour, 7),
                self._delay(note_logit if logits else note, 1),
                onset_logit if logits else torch.sigmoid(onset_logit))
        return tuple(r[:, 0] for r in rows)

    def posteriorgrams(self, frames):
        """frames: [N, 264, 8] of one signal -> contour [N, 264], note [N, 88], onset [N, 88],
        row j belonging to frame j, as the product's transcription driver fills them."""
        zeros = torch.zeros(LOOKAHEAD, 264, 8, dtype=frames.dtype)
        stream = torch.cat([zeros, frames, zeros])[None]
        with torch.no_grad():
            rows = self.calls(stream)
        n = frames.shape[0]
        return tuple(r[0, CONTEXT:CONTEXT + n] for r in rows)

    # The four weight documents.
    def documents(self):
        out = {}
        for name, in_shape, layers in self.NETWORKS:
            out[name] = {"in_shape": in_shape,
                         "layers": [conv.document_layer(activation)
                                    for conv, (_, activation) in zip(self.nets[name], layers)]}
        return out

    def load_documents(self, documents):
        for name, _, _ in self.NETWORKS:
            for conv, layer in zip(self.nets[name], documents[name]["layers"]):
                conv.load_document_layer(layer)


DOCUMENT_FILES = {
    "contour": "cnn_contour_model.json",
    "note": "cnn_note_model.json",
    "onset_1": "cnn_onset_1_model.json",
    "onset_2": "cnn_onset_2_model.json",
}


# The embedded resources keep these sizes: a document is padded with spaces before its last line
# end to its size (JSON ignores the spaces).
DOCUMENT_BYTES = {
    "contour": 346123,
    "note": 115828,
    "onset_1": 254506,
    "onset_2": 22616,
}


def _number(x):
    return "%.9g" % x


def _write_value(value, indent, out):
    """JSON with one innermost array per line, CRLF line ends."""
    pad = " " * indent
    if isinstance(value, dict):
        out.append("{\r\n")
        items = list(value.items())
        for i, (key, v) in enumerate(items):
            out.append(pad + "  " + json.dumps(key) + ": ")
            _write_value(v, indent + 2, out)
            out.append(",\r\n" if i + 1 < len(items) else "\r\n")
        out.append(pad + "}")
    elif isinstance(value, list) and value and isinstance(value[0], (list, dict)):
        out.append("[\r\n")
        for i, v in enumerate(value):
            out.append(pad + "  ")
            _write_value(v, indent + 2, out)
            out.append(",\r\n" if i + 1 < len(value) else "\r\n")
        out.append(pad + "]")
    elif isinstance(value, list):
        out.append("[" + ", ".join("null" if v is None else json.dumps(v) if isinstance(v, int) else _number(v)
                                   for v in value) + "]")
    elif isinstance(value, float):
        out.append(_number(value))
    else:
        out.append(json.dumps(value))


def document_text(document, size=None):
    out = []
    _write_value(document, 0, out)
    text = "".join(out)
    if size is not None:
        if len(text) + 2 > size:
            raise ValueError("the document takes %d bytes, more than its %d" % (len(text) + 2, size))
        text += " " * (size - len(text) - 2)
    return text + "\r\n"


def write_documents(net, folder):
    """The four documents into folder, each through a temporary file and a rename."""
    import os
    os.makedirs(folder, exist_ok=True)
    for name, document in net.documents().items():
        path = os.path.join(folder, DOCUMENT_FILES[name])
        with open(path + ".partial", "w", encoding="utf-8", newline="") as f:
            f.write(document_text(document, DOCUMENT_BYTES[name]))
        os.replace(path + ".partial", path)
